/*
 * Turns the settings file into a Settings record and back, driven by one table that ties each key
 * to its member, kind and default. Loading walks the table through readField and then lets the
 * command-line switches override the result; saving walks the same table through fieldValue to
 * build the whole text. A new setting thus needs a member and a table entry. The members without
 * an entry (loggingEnabled, setupRequested, quitRequested, fileRead) belong to the run and are
 * never written. Since the text is built from the table alone, a save drops keys the table does
 * not know.
 */
#include "settings/Settings.h"

#include <cstring>
#include <string>

#include "core/CommandLine.h"
#include "core/FileReplace.h"
#include "core/IniValue.h"
#include "core/Numbers.h"
#include "core/texts/Texts.h"

namespace {

// Flags and numbers share the `number` pointer, texts and lists share `text`; the kind decides the
// conversion. A flag is reduced to 0 or 1, and a list is read with the separator "|".
enum class Kind { flag, number, path, text, list };

// One key of the file. Exactly one member pointer is set, by kind.
struct Field {
    const char* key;
    Kind kind;
    std::int32_t Settings::*number;
    char (Settings::*path)[pathBufferSize];
    Str Settings::*text;
    const char* defaultValue; // as the file would hold it; null: empty
    // False keeps an empty value out of the file altogether, so a rarely used key shows up only
    // once it is set.
    bool writtenWhenEmpty;
};

constexpr Field flag(const char* key, std::int32_t Settings::*m, const char* d) {
    return {key, Kind::flag, m, nullptr, nullptr, d, true};
}
constexpr Field number(const char* key, std::int32_t Settings::*m, const char* d) {
    return {key, Kind::number, m, nullptr, nullptr, d, true};
}
constexpr Field path(const char* key, char (Settings::*m)[pathBufferSize]) {
    return {key, Kind::path, nullptr, m, nullptr, nullptr, true};
}
constexpr Field text(const char* key, Str Settings::*m, bool always) {
    return {key, Kind::text, nullptr, nullptr, m, nullptr, always};
}
constexpr Field list(const char* key, Str Settings::*m, bool always) {
    return {key, Kind::list, nullptr, nullptr, m, nullptr, always};
}

// The keys in the order they are read and written. "Language" comes first and
// is read separately, because the language file must be chosen before anything else.
const Field fields[] = {
    text("Language", &Settings::Language, true),
    flag("Boot", &Settings::Boot, "0"),
    flag("AutoUpdate", &Settings::AutoUpdate, "0"),
    flag("Autostart", &Settings::Autostart, "0"),
    flag("ExitAfterUpdate", &Settings::ExitAfterUpdate, "0"),
    flag("UseMethod", &Settings::UseMethod, "0"),
    number("UpdateMethod", &Settings::UpdateMethod, "0"),
    flag("FTPPassive", &Settings::FTPPassive, "0"),
    flag("UpdateTXT", &Settings::UpdateTXT, "1"),
    number("UpdateInterval", &Settings::UpdateInterval, "0"),
    flag("EnableAdditionalPath", &Settings::EnableAdditionalPath, "0"),
    path("Source", &Settings::Source),
    flag("UseProxy", &Settings::UseProxy, "0"),
    path("Proxy", &Settings::Proxy),
    path("Destination", &Settings::Destination),
    list("Destinations", &Settings::Destinations, true),
    flag("LogLimited", &Settings::LogLimited, "0"),
    number("LogLimit", &Settings::LogLimit, "0"),
    flag("ShowSplash", &Settings::ShowSplash, "1"),
    flag("HideIcon", &Settings::HideIcon, "0"),
    number("WaitInet", &Settings::WaitInet, "2"),
    flag("SaveOldBases", &Settings::SaveOldBases, "1"),
    flag("SkipMainBase", &Settings::SkipMainBase, "1"),
    flag("SkipFirstBase", &Settings::SkipFirstBase, "1"),
    number("SkipFirstBefore", &Settings::SkipFirstBefore, "1"),
    flag("WarnNewVer", &Settings::WarnNewVer, "1"),
    flag("LogEmptyUpdates", &Settings::LogEmptyUpdates, "0"),
    number("UseZolkLst", &Settings::UseZolkLst, "1"),
    flag("AutoDrWebVer", &Settings::AutoDrWebVer, "1"),
    text("DrWebVer", &Settings::DrWebVer, true),
    flag("EnableFilter", &Settings::EnableFilter, "1"),
    text("InetCheckURL", &Settings::InetCheckURL, true),
    number("InetCheckTimeout", &Settings::InetCheckTimeout, "10"),
    flag("ForceBinaryFTPUpload", &Settings::ForceBinaryFTPUpload, "1"),
    number("SplashPosition", &Settings::SplashPosition, "1"),
    number("ShareTimeout", &Settings::ShareTimeout, "2"),
    text("Agent", &Settings::Agent, false),
    list("IgnoreList", &Settings::IgnoreList, false),
    list("IncludeList", &Settings::IncludeList, false),
    text("ShowPath", &Settings::ShowPath, false),
    list("Sources", &Settings::Sources, false),
    text("IgnoreScrollLock", &Settings::IgnoreScrollLock, false),
    text("FtpLogonScript", &Settings::FtpLogonScript, false),
    text("UseLocks", &Settings::UseLocks, false),
    text("ZipCache", &Settings::ZipCache, false),
    text("DelayBeforeUpdate", &Settings::DelayBeforeUpdate, false),
    text("ProxyOverride", &Settings::ProxyOverride, false),
    text("AllowUnsignedUpd", &Settings::AllowUnsignedUpd, false),
    text("StaleBasesDays", &Settings::StaleBasesDays, false),
    text("StateCache", &Settings::StateCache, false),
};

void readField(Settings& s, const Str& file, const Field& f) {
    Str value;
    const char* defaultValue = f.defaultValue;
    // This default is known only at run time, so the constant table cannot hold it; the other
    // paths default to empty.
    if (f.path == &Settings::Destination) defaultValue = configDirectory;
    readIniValue(file, f.key, value, defaultValue, f.kind == Kind::list ? "|" : nullptr);
    switch (f.kind) {
    case Kind::flag:
        s.*f.number = toBool(value) ? 1 : 0;
        break;
    case Kind::number:
        s.*f.number = toInt(value);
        break;
    case Kind::path:
        storePath(s.*f.path, value.chars);
        break;
    case Kind::text:
    case Kind::list:
        s.*f.text = std::move(value);
        break;
    }
}

// The reverse of readField. Any non-zero flag is written like 1, while a number keeps its exact
// value.
Str fieldValue(const Settings& s, const Field& f) {
    switch (f.kind) {
    case Kind::flag:
        return fromBool(s.*f.number != 0);
    case Kind::number:
        return fromInt(s.*f.number);
    case Kind::path:
        return fromText(s.*f.path, true);
    case Kind::text:
    case Kind::list:
        return fromStr(s.*f.text, true);
    }
    return Str();
}

bool hasSwitch(const char* name) {
    return findSwitch(name, false, nullptr) != 0;
}

// The order settles conflicts, since a later test overwrites an earlier one: "/LG /NL" ends with
// logging off and "/NS /SP" with the splash shown, whatever their order on the command line. "/GO"
// comes first so that the specific switches can still change what it set.
void applySwitches(Settings& s) {
    if (hasSwitch("/GO")) {
        s.Autostart = 1;
        s.ExitAfterUpdate = 1;
        // Only without a settings file does "/GO" choose the display and logging itself; values
        // read from a file stand. loadSettings must therefore set fileRead before it applies the
        // switches.
        if (!s.fileRead) {
            s.ShowSplash = 1;
            s.HideIcon = 1;
            s.loggingEnabled = 0;
        }
    }
    if (hasSwitch("/LG")) s.loggingEnabled = 1;
    if (hasSwitch("/NL")) s.loggingEnabled = 0;
    if (hasSwitch("/NS")) s.ShowSplash = 0;
    if (hasSwitch("/SP")) s.ShowSplash = 1;
    if (hasSwitch("/NT")) s.UpdateTXT = 0;
    if (hasSwitch("/TX")) s.UpdateTXT = 1;
    if (hasSwitch("/WI")) s.WaitInet = 1;
    // Set both ways, unlike the settings above: these two have no key in the file, so the command
    // line alone decides them.
    s.setupRequested = hasSwitch("/setup") ? 1 : 0;
    s.quitRequested = hasSwitch("/quit") ? 1 : 0;
}

} // namespace

// The key has no default in the table, so a missing one arrives here as an empty text and toBool's
// answer for that decides.
bool stateCacheEnabled(const Settings& s) {
    return toBool(s.StateCache);
}

void configFileName(PathBuffer& buffer, const char* name) {
    programDirectory(buffer, pathBufferSize, true);
    addSeparator(buffer);
    std::size_t n = std::strlen(buffer);
    // The sum may reach pathBufferSize - 1 at most, which leaves the last byte for the terminator.
    // If the name does not fit, the buffer keeps the folder alone.
    if (n + std::strlen(name) < static_cast<std::size_t>(pathBufferSize))
        std::memcpy(buffer + n, name, std::strlen(name) + 1);
}

void defaultSettingsFileName(PathBuffer& buffer) {
    configFileName(buffer, "Zolk.ini");
}

void loadSettings(Settings& s, int noSwitches, const char* fileName) {
    char defaultName[pathBufferSize];
    if (!fileName) {
        defaultSettingsFileName(defaultName);
        fileName = defaultName;
    }
    Str file;
    s.fileRead = file.readFile(fileName);
    // Logging has no key in the file: it starts switched on, and only the switches change it, so a
    // load with `noSwitches` always gives 1.
    s.loggingEnabled = 1;
    for (const Field& f : fields) {
        readField(s, file, f);
        // Entries of other kinds hold a null `text` pointer and never match, so this runs once per
        // load, right after the language is read.
        if (f.text == &Settings::Language) selectLanguage(s.Language.chars);
    }
    if (!noSwitches) applySwitches(s);
}

// Examples: "14 days" gives 14, "0" gives 0, and an empty text, "x5" or "-3" gives 7, because the
// first character must be a digit.
int staleBasesLimit(const Settings& s) {
    const char* value = s.StaleBasesDays.text();
    if (!value || value[0] < '0' || value[0] > '9') return 7;
    // A limit beyond a century is as good as none; keeps the day arithmetic small.
    long days = 0;
    // The limit is tested after every digit, so `days` never exceeds 36500 * 10 + 9 and cannot
    // overflow, however long the text is. "99999" passes 9999 and then returns 36500.
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p) {
        days = days * 10 + (*p - '0');
        if (days > 36500) return 36500;
    }
    return static_cast<int>(days);
}

Str settingsText(const Settings& s) {
    // Gathered in one growing buffer: a Str would be copied whole on every append.
    std::string text = "[Zolk]\r\n";
    for (const Field& f : fields) {
        Str value = fieldValue(s, f);
        // An empty StaleBasesDays leaves no line at all, while an empty InetCheckURL still leaves
        // "InetCheckURL=".
        if (value.empty() && !f.writtenWhenEmpty) continue;
        text += f.key;
        text += '=';
        text.append(value.chars, static_cast<std::size_t>(value.length));
        text += "\r\n";
    }
    return fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
}

bool saveSettings(const Settings& s, const char* fileName) {
    char defaultName[pathBufferSize];
    if (!fileName) {
        defaultSettingsFileName(defaultName);
        fileName = defaultName;
    }
    Str text = settingsText(s);
    Str current;
    // The comparison covers the whole text, so a file that differs only in key order or in an
    // unknown key is rewritten too. A file that cannot be read counts as different.
    if (current.readFile(fileName) && current.equals(text)) return true;
    // The update thread and a dialog page may save at the same time, and a
    // crash may come in the middle: the file is replaced whole or not at all.
    return writeFileReplacing(text, fileName, nullptr) != 0;
}
