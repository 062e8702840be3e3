/*
 * Checks where numbered interface texts come from: a language file chosen by name, or the built-in
 * table when the file has no such entry. selectLanguage sets the choice, and the lookup after it
 * loads the file, whose text then stays until the next selection. The file tests write their .lng
 * files beside the test program, where the search looks. Expected texts are written in UTF-8 and
 * converted to cp1251 before they are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/texts/Texts.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/support/Cp1251.h"

using namespace std::string_literals;

namespace {

std::string text(int number, int size = 1024, int* result = nullptr) {
    // The buffer starts without any zero, so the returned string ends where loadText puts its
    // terminator. One byte more is allocated than loadText is told about.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 'x');
    int r = loadText(number, buffer.data(), size);
    if (result) *result = r;
    return buffer.data();
}

// A bar follows the last entry as well, giving 18 bars for 18 texts. Order and trailing blanks are
// part of the expected value.
std::string builtInMessageTable() {
    const char8_t* entries[] = {u8"записей ",
                                u8"ошибка загрузки",
                                u8"ошибка загрузки на ",
                                u8"ошибка CRC",
                                u8"ошибка соединения c ",
                                u8"загружен на ",
                                u8"Интернет недоступен",
                                u8"не найден",
                                u8"сервер: ",
                                u8"обновление завершено неудачно",
                                u8"прервано пользователем",
                                u8"не определён каталог назначения",
                                u8"обнаружена новая версия баз DrWeb : ",
                                u8"Загрузка ",
                                u8"Соединение с ",
                                u8"Отсылка ",
                                u8"Поиск обновлений на сервере...",
                                u8"не найден файл Zolknzip.dll"};
    std::string table;
    for (const char8_t* e : entries)
        table += cp1251(e) + "|";
    return table;
}

TEST(BuiltInTexts, AreTheStringTableInCp1251) {
    // The selection is global, so it is cleared before the built-in table is checked.
    selectLanguage("");
    struct Case {
        int number;
        const char8_t* utf8;
    } cases[] = {
        {1103, u8"Укажите путь к DrWeb"},
        {1105, u8" Настройки Zolk"},
        {1106, u8"Дополнительный путь рассылки:"},
        {1108, u8"Основные"},
        {1111, u8"Журнал"},
        {1113, u8"Zolk производит обновление баз..."},
        {1115, u8"Zolk ожидает подключения к Интернет"},
        {1116, u8"Обнаружена новая версия DrWeb"},
        {1117, u8"Выбор папки"},
    };
    for (const Case& c : cases) {
        int result = -1;
        std::string expected = cp1251(c.utf8);
        EXPECT_EQ(text(c.number, 1024, &result), expected) << c.number;
        // For a built-in text the result is its length in bytes without the terminator; in cp1251
        // that is one byte per letter.
        EXPECT_EQ(result, static_cast<int>(expected.size())) << c.number;
    }
}

TEST(BuiltInTexts, MessageTableIsEighteenTextsEachEndedByABar) {
    selectLanguage("");
    std::string table = text(1107);
    EXPECT_EQ(table, builtInMessageTable());
    // The fifth text ends in a Latin "c" and a blank, not the Cyrillic letter.
    std::string connect = cp1251(u8"ошибка соединения c |");
    std::size_t at = table.find(connect);
    ASSERT_NE(at, std::string::npos);
    // The last three characters of the pattern are "c", a blank and the bar, so size - 3 lands on
    // the letter. 0x63 is the Latin one.
    EXPECT_EQ(table[at + connect.size() - 3], '\x63');
}

TEST(BuiltInTexts, CutsAtTheBufferAndMissesUnknownNumbers) {
    selectLanguage("");
    int result = -1;
    std::string tip = cp1251(u8"Zolk ожидает подключения к Интернет");
    // A size of 10 holds nine characters and the zero, and the result tells the length after the
    // cut.
    EXPECT_EQ(text(1115, 10, &result), tip.substr(0, 9));
    EXPECT_EQ(result, 9);
    // Size 1 has room for the zero only.
    EXPECT_EQ(text(1115, 1, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text(4242, 64, &result), "");
    EXPECT_EQ(result, 0);
}

// Language files beside the test program, removed afterwards.
class LanguageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come first, because the folder is taken from moduleFileName right after it.
        initProcessValues();
        folder_ = moduleFileName;
        // Keeps the separator at the end, so that names can simply be appended. Without any
        // separator rfind gives npos, npos + 1 wraps to 0 and the folder becomes empty.
        folder_.resize(folder_.rfind(platform::pathSeparator()) + 1);
    }
    void TearDown() override {
        // Files left behind would turn up in the next test, where languageNames() is expected to
        // return exactly one name.
        for (const std::string& path : written_)
            platform::deleteFile(path.c_str());
        selectLanguage("");
    }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + name;
        // Binary mode keeps "\r\n" and lone "\r" or "\n" as given, which the line rules under test
        // depend on.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // Recorded even if opening failed. A file written twice is listed twice, so the second
        // delete finds it gone.
        written_.push_back(path);
        return path;
    }
    // A language file: the header and the given lines.
    std::string writeLanguage(const std::string& name, const std::string& body) {
        return write(name, "[Zolk.Language.File]\r\n" + body);
    }

    std::string folder_;
    std::vector<std::string> written_;
};

TEST_F(LanguageFiles, ChosenFileSuppliesItsTextsAndTheTableTheRest) {
    // The name is trimmed, so " English " is chosen as "English", while the blank that ends text
    // 1112 is kept.
    std::string path = writeLanguage("english.lng", "Language= English \r\n1112=Zolk loaded \r\n"
                                                    "1107=records |fetch error|\r\n");
    selectLanguage("English");
    EXPECT_EQ(std::string(chosenLanguageFile().chars), path);
    int result = -1;
    EXPECT_EQ(text(1112, 64, &result), "Zolk loaded "); // not trimmed
    // A text from the file reports 1, not its length. This tells it apart from the built-in text
    // 1103 below, which reports more than 1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text(1107), "records |fetch error|");
    EXPECT_EQ(text(1103, 1024, &result), cp1251(u8"Укажите путь к DrWeb"));
    EXPECT_GT(result, 1);
    Str value;
    // This lookup asks the file alone and returns 0 for 1103, which only the built-in table has.
    EXPECT_EQ(lookupLanguageText(1103, value), 0);

    // Back to the built-in texts at the next lookup.
    selectLanguage("");
    EXPECT_EQ(std::string(chosenLanguageFile().chars), "");
    EXPECT_EQ(text(1112), cp1251(u8"Zolk загружен"));
}

TEST_F(LanguageFiles, NameMustMatchExactlyAndTheLastLanguageLineCounts) {
    // The second Language line replaces the first, so the file answers to "Deutsch" and no longer
    // to "First". Case counts in the choice, so "deutsch" finds nothing either.
    writeLanguage("names.lng", "Language=First\r\nLanguage=Deutsch\r\n1112=Zolk geladen\r\n");
    selectLanguage("deutsch");
    EXPECT_EQ(std::string(chosenLanguageFile().chars), "");
    selectLanguage("First");
    EXPECT_EQ(std::string(chosenLanguageFile().chars), "");
    selectLanguage("Deutsch");
    EXPECT_EQ(text(1112), "Zolk geladen");
}

TEST_F(LanguageFiles, OnlyValidFilesCount) {
    // Header not at byte 0, a different extension, an empty name: all ignored.
    write("blank-first.lng", "\r\n[Zolk.Language.File]\r\nLanguage=Skipped\r\n1112=no\r\n");
    // The three bytes of the mark push the header to offset 3, which is enough to disqualify the
    // file.
    write("bom.lng", "\xEF\xBB\xBF[Zolk.Language.File]\r\nLanguage=Skipped\r\n1112=no\r\n");
    writeLanguage("other.txt", "Language=Skipped\r\n1112=no\r\n");
    writeLanguage("unnamed.lng", "Language=   \r\n1112=no\r\n");
    // Case does not matter in the header, unlike in the name passed to selectLanguage.
    write("upper.lng", "[ZOLK.language.FILE]\r\nLanguage=Upper\r\n1112=yes\r\n");
    selectLanguage("Skipped");
    EXPECT_EQ(std::string(chosenLanguageFile().chars), "");
    EXPECT_EQ(text(1112), cp1251(u8"Zolk загружен"));
    selectLanguage("Upper");
    EXPECT_EQ(text(1112), "yes");

    // The blank name and the rejected files must not show up in the list. The count also relies on
    // no other .lng file lying beside the test program.
    std::vector<Str> names = languageNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].chars, "Upper");
}

TEST_F(LanguageFiles, TwinNamesTakeTheFirstFileTheSearchReturns) {
    std::string a = writeLanguage("twin-a.lng", "Language=Twin\r\n1112=from a\r\n");
    std::string b = writeLanguage("twin-b.lng", "Language=Twin\r\n1112=from b\r\n");
    writeLanguage("twin-d.lng", "Language=TWIN\r\n");
    std::string first;
    // Directory order differs between file systems, so the test asks the same listing which twin
    // comes first instead of assuming "twin-a". Returning false ends the listing at that file.
    platform::listDirectory(folder_.c_str(), [&](const platform::DirectoryEntry& e) {
        if (e.name == "twin-a.lng" || e.name == "twin-b.lng") {
            first = folder_ + e.name;
            return false;
        }
        return true;
    });
    selectLanguage("Twin");
    // Also fails if the listing met neither twin, since first would still be empty.
    ASSERT_TRUE(first == a || first == b);
    EXPECT_EQ(std::string(chosenLanguageFile().chars), first);
    EXPECT_EQ(text(1112), first == a ? "from a" : "from b");

    // The list shows a name once, whatever its case.
    std::vector<std::string> names;
    for (const Str& n : languageNames())
        names.push_back(n.chars);
    // Either spelling may be the one that is kept, so the two counts are added: 1 + 0 or 0 + 1.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Twin") +
                  std::count(names.begin(), names.end(), "TWIN"),
              1);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(LanguageFiles, EntryLookupFollowsTheLineRules) {
    writeLanguage("rules.lng", "Language=Rules\r\n"
                               "1112=\r\n"
                               "\r\n"
                               " \t1113=next line\r\n"
                               "1114=first\r\n"
                               "1114=second\r\n"
                               "1103=a\rb\r\n"
                               "01105=leading zero\r\n"
                               "1106=\r\n");
    selectLanguage("Rules");
    EXPECT_EQ(text(1112), "1113=next line"); // an empty entry takes the next non-empty line
    EXPECT_EQ(text(1113), cp1251(u8"Zolk производит обновление баз...")); // not at a line start
    // Of two equal entries the first wins, the opposite of the Language line, where the last one
    // counts.
    EXPECT_EQ(text(1114), "first");
    // A lone "\r" ends the text, so "b" is dropped.
    EXPECT_EQ(text(1103), "a");
    // Numbers are matched as text from the line start: "01105" is not 1105, and the built-in text
    // is used.
    EXPECT_EQ(text(1105), cp1251(u8" Настройки Zolk"));
    int result = -1;
    EXPECT_EQ(text(1106, 64, &result), ""); // empty to the end of the file
    // The empty entry still counts as found, so there is no fall back to the built-in text.
    EXPECT_EQ(result, 1);
}

TEST_F(LanguageFiles, EntryRightAfterTheHeaderIsNotFound) {
    // An entry is recognised only after a line break. "1112" follows the closing bracket directly
    // and is passed over, while the lines below it work as usual.
    write("glued.lng", "[Zolk.Language.File]1112=glued\r\nLanguage=Glued\r\n1113=found\r\n");
    selectLanguage("Glued");
    EXPECT_EQ(text(1112), cp1251(u8"Zolk загружен"));
    EXPECT_EQ(text(1113), "found");
}

TEST_F(LanguageFiles, LongTextsAreCut) {
    std::string tip(100, 'T');
    std::string table(1500, 'm');
    writeLanguage("long.lng", "Language=Long\r\n1112=" + tip + "\r\n1107=" + table + "\r\n");
    selectLanguage("Long");
    int result = -1;
    // 64 bytes hold 63 characters and the zero; the result stays 1 although the text was cut.
    EXPECT_EQ(text(1112, 64, &result), tip.substr(0, 63));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text(1107, 1024), table.substr(0, 1023));
}

TEST_F(LanguageFiles, OnlyTheFirstBufferfulUpToAZeroByteIsRead) {
    // A filler as long as the whole read size pushes entry 1113 beyond what is loaded, so its
    // built-in text appears.
    std::string filler(languageTextSize, 'f');
    writeLanguage("big.lng", "Language=Big\r\n1112=early\r\n" + filler + "\r\n1113=late\r\n");
    // The s suffix keeps the bytes after the zero. As a plain literal the body would end there,
    // entry 1113 would never reach the file, and the test would pass without proving anything.
    writeLanguage("zero.lng", "Language=Zero\r\n1112=before\r\n\0\r\n1113=after\r\n"s);
    selectLanguage("Big");
    EXPECT_EQ(text(1112), "early");
    EXPECT_EQ(text(1113), cp1251(u8"Zolk производит обновление баз..."));
    selectLanguage("Zero");
    EXPECT_EQ(text(1112), "before");
    EXPECT_EQ(text(1113), cp1251(u8"Zolk производит обновление баз..."));
}

TEST_F(LanguageFiles, ReselectingReadsTheFileAgain) {
    std::string path = writeLanguage("edit.lng", "Language=Edit\r\n1112=old\r\n");
    selectLanguage("Edit");
    EXPECT_EQ(text(1112), "old");
    writeLanguage("edit.lng", "Language=Edit\r\n1112=new\r\n");
    EXPECT_EQ(text(1112), "old"); // the loaded text stays until the next selection
    // Choosing the same name again is enough to drop the loaded text; the name need not change.
    selectLanguage("Edit");
    EXPECT_EQ(text(1112), "new");
}

TEST(LanguageDisplayName, NeedsTheHeaderAtTheStart) {
    // The tab and the blank around the name are trimmed. The third file has a correct header but
    // ends its lines with "\n" alone, and no name is found. "[Zolk.Language.Fil" is shorter than
    // the header, so the comparison must stop at its end.
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"[Zolk.Language.File]\r\nLanguage=\tEnglish \r\n", "English"},
        {"[zolk.language.file]\r\nlanguage=English\r\n", "English"},
        {"[Zolk.Language.File]\nLanguage=English\n", ""},
        {" [Zolk.Language.File]\r\nLanguage=English\r\n", ""},
        {"[Zolk.Language.Fil", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Str name = languageDisplayName(fromText(c.file, true));
        EXPECT_STREQ(name.chars, c.name) << c.file;
    }
}

} // namespace
