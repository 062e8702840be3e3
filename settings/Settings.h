#pragma once
#include <cstdint>

#include "core/Paths.h"
#include "core/Str.h"

// Every setting of the program. Each user of the settings (update thread, tray
// start-up code, each dialog page, the progress window) has a private record:
// initSettings, loadSettings, use, (saveSettings), freeSettings. The file is the
// only shared copy. Flags and numbers are 32-bit integers; paths hold at most
// 259 characters; lists are "|"-joined texts.
struct Settings {
    Str Language;
    std::int32_t Boot;
    std::int32_t AutoUpdate;
    std::int32_t Autostart;
    std::int32_t ExitAfterUpdate;
    std::int32_t UseMethod;
    std::int32_t UpdateMethod;
    std::int32_t FTPPassive;
    std::int32_t UpdateTXT;
    std::int32_t EnableAdditionalPath;
    std::int32_t UpdateInterval;
    char Source[pathBufferSize];
    std::int32_t UseProxy;
    char Proxy[pathBufferSize];
    char Destination[pathBufferSize];
    Str Destinations;
    std::int32_t LogLimited;
    std::int32_t LogLimit;
    std::int32_t ShowSplash;
    std::int32_t HideIcon;
    std::int32_t WaitInet;
    std::int32_t SaveOldBases;
    std::int32_t SkipMainBase;
    std::int32_t SkipFirstBase;
    std::int32_t SkipFirstBefore;
    std::int32_t WarnNewVer;
    std::int32_t LogEmptyUpdates;
    std::int32_t UseZolkLst;
    std::int32_t AutoDrWebVer;
    Str DrWebVer;
    std::int32_t EnableFilter;
    Str InetCheckURL;
    std::int32_t InetCheckTimeout;
    std::int32_t ForceBinaryFTPUpload;
    Str Agent;
    Str IgnoreList;
    Str IncludeList;
    Str ShowPath;
    Str Sources;
    std::int32_t SplashPosition;
    std::int32_t ShareTimeout;
    Str IgnoreScrollLock;
    Str FtpLogonScript;
    Str UseLocks;
    Str ZipCache;
    Str DelayBeforeUpdate;
    Str ProxyOverride;
    Str AllowUnsignedUpd; // "1": an unsigned program may start an unsigned Zolk.upd
    std::int32_t loggingEnabled;
    std::int32_t setupRequested;
    std::int32_t quitRequested;
    std::int32_t fileRead;
};

// Every flag and number 0, every path empty, every text the empty value; the
// defaults are applied by loadSettings.
void initSettings(Settings& settings);
void freeSettings(Settings& settings);

// The settings file: configDirectory (or the executable's folder) + "Zolk.ini".
void defaultSettingsFileName(PathBuffer& buffer);

// Reads `fileName` (null: the default file) into every field; a missing file
// gives the defaults and `fileRead` 0. Unless `noSwitches`, the command-line
// switches are applied afterwards. Selects the language file the settings name.
void loadSettings(Settings& settings, int noSwitches, const char* fileName);

// Writes the settings file (null: the default file), only when its text changes.
// True when the file holds the settings afterwards.
bool saveSettings(const Settings& settings, const char* fileName = nullptr);

// The whole text saveSettings writes.
Str settingsText(const Settings& settings);
