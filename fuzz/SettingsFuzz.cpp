// Arbitrary bytes as a settings file and as a command line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/CommandLine.h"
#include "core/IniValue.h"
#include "core/Lines.h"
#include "fuzz/FuzzScratch.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // The INI lookup over the raw text, with and without a join separator.
    Str text = fromBytes(bytes.c_str(), static_cast<std::int32_t>(bytes.size()), true);
    Str value;
    readIniValue(text, "Source", value, "d", nullptr);
    readIniValue(text, "Sources", value, nullptr, "|");

    // Lines and tokens stop at the first zero byte, as they do on file text.
    Str line;
    for (const char* p = text.chars; (p = nextLine(p, line, true));) {
        Str token;
        firstToken(token, line.chars);
        listItem(token, 1, line.chars, "|");
    }

    // The same bytes as the program's arguments.
    programArgumentsText = fromText(text.chars, true);
    findSwitch("/GO", false, nullptr);
    resolveConfigDirectory();

    // A whole settings load, switches applied, from a file holding the bytes.
    static const std::string file = (fuzz::scratchFolder() / "settings.ini").string();
    text.writeFile(file.c_str());
    Settings settings;
    loadSettings(settings, 0, file.c_str());
    settingsText(settings);
    return 0;
}
