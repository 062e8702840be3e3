/*
 * Checks reading registry values as raw bytes together with their type. Where a registry exists, a
 * scoped key is filled with sample values first; elsewhere the test only expects a read to report
 * 0.
 */
#include <gtest/gtest.h>

#include "core/Registry.h"
#include "tests/support/RegistryFixture.h"

TEST(Registry, ReadsTextAndNumberValues) {
    if (!registryAvailable()) {
        // Natively there is no registry: every value is absent.
        Str out = fromText("keep", true);
        EXPECT_EQ(readRegistryValue(platform::RegistryRoot::currentUser, "Software\\Zolk", "X", out,
                                    nullptr),
                  0);
        return;
    }
    ScopedRegistryKey key("Software\\ZolkTest\\Registry");
    key.setText("Path", "C:\\DrWeb");
    key.setDword("Count", 7);
    key.setText("Empty", "");

    Str out;
    std::uint32_t type = 0;
    ASSERT_EQ(
        readRegistryValue(platform::RegistryRoot::currentUser, key.name(), "Path", out, &type), 1);
    EXPECT_EQ(type, platform::registryTextType);
    // Eight characters of "C:\DrWeb" plus the zero give 9, so length is not the text length here.
    EXPECT_EQ(out.length, 9); // the terminating zero is counted
    EXPECT_STREQ(out.chars, "C:\\DrWeb");

    ASSERT_EQ(
        readRegistryValue(platform::RegistryRoot::currentUser, key.name(), "Count", out, &type), 1);
    EXPECT_EQ(type, platform::registryDwordType);
    ASSERT_EQ(out.length, 4);
    // The number arrives as four raw bytes with the lowest first, so 7 sits in the first one.
    EXPECT_EQ(static_cast<unsigned char>(out.chars[0]), 7);

    EXPECT_EQ(
        readRegistryValue(platform::RegistryRoot::currentUser, key.name(), "Missing", out, nullptr),
        0);
    // A missing key gives the same 0 as a missing value in an existing key.
    EXPECT_EQ(readRegistryValue(platform::RegistryRoot::currentUser, "Software\\ZolkTest\\None",
                                "Path", out, nullptr),
              0);
}
