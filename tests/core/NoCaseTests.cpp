#include <gtest/gtest.h>

#include "core/Str.h"

// Cyrillic text in cp1251: "ДрВеб Ёлка" and its lower-case form.
TEST(NoCase, CyrillicAndAsciiFoldWithoutCase) {
    const char* upper = "\xC4\xF0\xC2\xE5\xE1 \xA8\xEB\xEA\xE0 DRWEB";
    const char* lower = "\xE4\xF0\xE2\xE5\xE1 \xB8\xEB\xEA\xE0 drweb";
    EXPECT_EQ(compareNoCase(upper, lower, 16), 0);
    EXPECT_EQ(compareNoCase("\xC0", "\xC1", 1), -1); // А < Б
    EXPECT_EQ(compareNoCase("\xE1", "\xC0", 1), 1);  // б > А
    Str text = Str::borrow("\xEE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5 \xC1\xC0\xC7");
    EXPECT_EQ(text.findNoCase("\xC1\xE0\xE7"), 11); // "Баз" in "обновление БАЗ"
    EXPECT_EQ(text.findNoCase("\xCE\xC1\xCD"), 0);
}
