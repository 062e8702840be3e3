/*
 * Checks which names may be used as a file name and which as a file mask. Both questions are put
 * to each entry of one table; the entries differ in their two answers only where wildcards occur.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/SafeName.h"

// Names as a hostile mirror or archive would send them, with whether each may
// become a file (and a "-" mask) in a folder.
TEST(SafeName, OneRuleForNamesFromOutside) {
    // The name is a std::string so that it can carry a zero byte: "a\0b.vdb" is given with its
    // length 7. Device names are refused with an extension too, even with a blank before the dot,
    // but "COM10" and "console" are ordinary names. A tilde is refused in "DRWEB3~1.LST", where a
    // digit follows, and accepted in "a~b.vdb".
    struct Case {
        std::string name;
        bool asName;
        bool asMask;
    } cases[] = {
        {"drw44401.vdb", true, true},
        {"x..y", true, true},
        {"..%2Fescape.vdb", true, true}, // literal: "%" starts no escape
        {"\xC1\xC0\xC7\xC0.vdb", true, true},
        {"Zolk.upd", true, true},
        {"drw*.vd?", false, true},
        {"*.*", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"... ", false, false},
        {" ..", false, false},
        {"evil.exe.", false, false},
        {"evil.exe ", false, false},
        {"a\\b", false, false},
        {"a/b", false, false},
        {"..\\x", false, false},
        {"../x", false, false},
        {"C:x.vdb", false, false},
        {"x.vdb:stream", false, false},
        {"\\\\srv\\x", false, false},
        {"CON", false, false},
        {"nul.txt", false, false},
        {"Aux .vdb", false, false},
        {"com1.vdb", false, false},
        {"LPT9", false, false},
        {"conout$.txt", false, false},
        {"COM10.vdb", true, true},
        {"console.vdb", true, true},
        {"DRWEB3~1.LST", false, false},
        {"a~b.vdb", true, true},
        {std::string("a\0b.vdb", 7), false, false},
        {"a\tb.vdb", false, false},
        {"a\x7F.vdb", false, false},
        {"a<b.vdb", false, false},
        {"a\"b.vdb", false, false},
        {"a|b.vdb", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeFileName(c.name), c.asName) << c.name;
        EXPECT_EQ(isSafeFileMask(c.name), c.asMask) << c.name;
    }
}
