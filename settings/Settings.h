#pragma once
#include <cstdint>

#include "core/Paths.h"
#include "core/Str.h"

// Every setting of the program. Each user of the settings (update thread, tray
// start-up code, each dialog page, the progress window) has a private record,
// a value: made empty (every flag and number 0, every path and text empty),
// filled by loadSettings, used, perhaps saved; copies are deep and each frees
// its own texts. The file is the only shared copy. Flags and numbers are
// 32-bit integers; paths hold at most 259 characters; lists are "|"-joined
// texts.
struct Settings {
    Str Language;
    std::int32_t Boot = 0;
    std::int32_t AutoUpdate = 0;
    std::int32_t Autostart = 0;
    std::int32_t ExitAfterUpdate = 0;
    std::int32_t UseMethod = 0;
    std::int32_t UpdateMethod = 0;
    std::int32_t FTPPassive = 0;
    std::int32_t UpdateTXT = 0;
    std::int32_t EnableAdditionalPath = 0;
    std::int32_t UpdateInterval = 0;
    char Source[pathBufferSize] = {};
    std::int32_t UseProxy = 0;
    char Proxy[pathBufferSize] = {};
    char Destination[pathBufferSize] = {};
    Str Destinations;
    std::int32_t LogLimited = 0;
    std::int32_t LogLimit = 0;
    std::int32_t ShowSplash = 0;
    std::int32_t HideIcon = 0;
    std::int32_t WaitInet = 0;
    std::int32_t SaveOldBases = 0;
    std::int32_t SkipMainBase = 0;
    std::int32_t SkipFirstBase = 0;
    std::int32_t SkipFirstBefore = 0;
    std::int32_t WarnNewVer = 0;
    std::int32_t LogEmptyUpdates = 0;
    std::int32_t UseZolkLst = 0;
    std::int32_t AutoDrWebVer = 0;
    Str DrWebVer;
    std::int32_t EnableFilter = 0;
    Str InetCheckURL;
    std::int32_t InetCheckTimeout = 0;
    std::int32_t ForceBinaryFTPUpload = 0;
    Str Agent;
    Str IgnoreList;
    Str IncludeList;
    Str ShowPath;
    Str Sources;
    std::int32_t SplashPosition = 0;
    std::int32_t ShareTimeout = 0;
    Str IgnoreScrollLock;
    Str FtpLogonScript;
    Str UseLocks;
    Str ZipCache;
    Str DelayBeforeUpdate;
    Str ProxyOverride;
    Str AllowUnsignedUpd; // "1": an unsigned program may start an unsigned Zolk.upd
    // The largest acceptable age of the bases in days; empty: 7, "0": no watch
    // (see staleBasesLimit).
    Str StaleBasesDays;
    Str StateCache; // "0": every cycle reads every installed file (see stateCacheEnabled)
    std::int32_t loggingEnabled = 0;
    std::int32_t setupRequested = 0;
    std::int32_t quitRequested = 0;
    std::int32_t fileRead = 0;
};

// Whether a cycle may answer the checksums of unchanged files from the cache
// file "Zolk.cache": unless "StateCache" begins with '0'.
bool stateCacheEnabled(const Settings& settings);

// A file of the configuration: configDirectory (or the executable's folder) +
// `name`; the settings file, the status, the hold and the file-state cache lie
// side by side there.
void configFileName(PathBuffer& buffer, const char* name);

// The settings file: configFileName with "Zolk.ini".
void defaultSettingsFileName(PathBuffer& buffer);

// Reads `fileName` (null: the default file) into every field; a missing file
// gives the defaults and `fileRead` 0. Unless `noSwitches`, the command-line
// switches are applied afterwards. Selects the language file the settings name.
void loadSettings(Settings& settings, int noSwitches, const char* fileName);

// Writes the settings file (null: the default file), only when its text changes.
// True when the file holds the settings afterwards.
bool saveSettings(const Settings& settings, const char* fileName = nullptr);

// The "StaleBasesDays" limit in days: its leading digits; 7 when it is empty
// or has none, so a typing error never switches the watch off; 0: off.
int staleBasesLimit(const Settings& settings);

// The whole text saveSettings writes.
Str settingsText(const Settings& settings);
