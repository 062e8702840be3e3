/*
 * Saves one dialog page without disturbing the rest of the settings file. The save loads the file
 * into a fresh record, overwrites the page's keys from the edited record and writes the whole
 * result back. Keys that belong to no page, such as InetCheckURL, therefore keep the value the
 * file had.
 */
#include "settings/PageKeys.h"

#include <cstring>

void copyPageKeys(SettingsPage page, const Settings& from, Settings& to) {
    switch (page) {
    case SettingsPage::main:
        to.UseProxy = from.UseProxy;
        to.UseMethod = from.UseMethod;
        to.Autostart = from.Autostart;
        to.ExitAfterUpdate = from.ExitAfterUpdate;
        to.UpdateTXT = from.UpdateTXT;
        to.FTPPassive = from.FTPPassive;
        to.AutoUpdate = from.AutoUpdate;
        to.Boot = from.Boot;
        to.UpdateMethod = from.UpdateMethod;
        to.UpdateInterval = from.UpdateInterval;
        // Both sides are arrays of pathBufferSize bytes, so the whole buffer goes over, terminator
        // included.
        std::memcpy(to.Source, from.Source, sizeof to.Source);
        std::memcpy(to.Proxy, from.Proxy, sizeof to.Proxy);
        std::memcpy(to.Destination, from.Destination, sizeof to.Destination);
        break;
    case SettingsPage::more:
        to.ShowSplash = from.ShowSplash;
        to.HideIcon = from.HideIcon;
        to.SaveOldBases = from.SaveOldBases;
        to.SkipMainBase = from.SkipMainBase;
        to.SkipFirstBase = from.SkipFirstBase;
        to.WarnNewVer = from.WarnNewVer;
        to.LogEmptyUpdates = from.LogEmptyUpdates;
        to.AutoDrWebVer = from.AutoDrWebVer;
        to.EnableFilter = from.EnableFilter;
        to.WaitInet = from.WaitInet;
        to.UseZolkLst = from.UseZolkLst;
        to.DrWebVer.assign(from.DrWebVer);
        to.SkipFirstBefore = from.SkipFirstBefore;
        to.Language.assign(from.Language);
        to.StaleBasesDays.assign(from.StaleBasesDays);
        break;
    case SettingsPage::distribution:
        to.EnableAdditionalPath = from.EnableAdditionalPath;
        to.Destinations.assign(from.Destinations);
        break;
    case SettingsPage::log:
        to.LogLimited = from.LogLimited;
        to.LogLimit = from.LogLimit;
        break;
    }
}

bool savePageKeys(SettingsPage page, const Settings& edited, const char* fileName) {
    Settings current;
    // The 1 leaves the switches out: with "/NS" on the command line the load would otherwise give
    // ShowSplash 0, and saving the "more" page's neighbours would write that to the file.
    loadSettings(current, 1, fileName);
    copyPageKeys(page, edited, current);
    bool saved = saveSettings(current, fileName);
    return saved;
}
