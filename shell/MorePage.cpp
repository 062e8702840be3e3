// Page 1 of the settings sheet, "Дополнительные": behaviour, handling of new
// anti-virus versions and the language.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "core/texts/Texts.h"
#include "settings/PageKeys.h"
#include "shell/LanguageControls.h"
#include "shell/MainWindow.h"
#include "shell/SettingsPages.h"
#include "shell/SettingsSheet.h"
#include "shell/ShellState.h"
#include "shell/StartupSettings.h"
#include "shell/resources/resource.h"
#include "update/AntivirusDetection.h"

namespace {

const int translated[] = {IDC_SHOW_SPLASH,       IDC_HIDE_ICON,         IDC_EXIT_PROGRAM,
                          IDC_WAIT_INET,         IDC_NEW_VERSION_GROUP, IDC_SAVE_OLD_BASES,
                          IDC_SKIP_MAIN_BASE,    IDC_SKIP_FIRST_BASE,   IDC_WARN_NEW_VER,
                          IDC_LOG_EMPTY_UPDATES, IDC_USE_ZOLK_LST,      IDC_AUTO_DRWEB_VER,
                          IDC_ENABLE_FILTER,     IDC_LANGUAGE_LABEL};

// "Выход из Zolk" follows the saved "HideIcon", not the box: it is set when
// the page is made and when it is applied.
void exitRule(HWND page, bool hideIcon) {
    enable(page, IDC_EXIT_PROGRAM, hideIcon && !serviceMode);
}

void showDetectedVersion(HWND page) {
    Str version;
    if (detectAntivirusVersion(version)) SetDlgItemTextA(page, IDC_DRWEB_VER, version.chars);
}

void newVersionRules(HWND page) {
    bool save = isTicked(page, IDC_SAVE_OLD_BASES);
    enable(page, IDC_SKIP_FIRST_BASE, save);
    enable(page, IDC_WARN_NEW_VER, save);
    enable(page, IDC_SKIP_FIRST_BEFORE, save && isTicked(page, IDC_SKIP_FIRST_BASE));
}

int state(HWND page, int id) {
    switch (IsDlgButtonChecked(page, id)) {
    case BST_CHECKED:
        return 1;
    case BST_INDETERMINATE:
        return 2;
    default:
        return 0;
    }
}

void init(HWND page, const Settings& s) {
    tick(page, IDC_SHOW_SPLASH, s.ShowSplash != 0);
    tick(page, IDC_HIDE_ICON, s.HideIcon != 0);
    tick(page, IDC_SAVE_OLD_BASES, s.SaveOldBases != 0);
    tick(page, IDC_SKIP_MAIN_BASE, s.SkipMainBase != 0);
    tick(page, IDC_SKIP_FIRST_BASE, s.SkipFirstBase != 0);
    tick(page, IDC_WARN_NEW_VER, s.WarnNewVer != 0);
    tick(page, IDC_LOG_EMPTY_UPDATES, s.LogEmptyUpdates != 0);
    tick(page, IDC_AUTO_DRWEB_VER, s.AutoDrWebVer != 0);
    tick(page, IDC_ENABLE_FILTER, s.EnableFilter != 0);
    tick(page, IDC_WAIT_INET, s.WaitInet >= 0 && s.WaitInet <= 2 ? s.WaitInet : 0);
    tick(page, IDC_USE_ZOLK_LST, s.UseZolkLst >= 0 && s.UseZolkLst <= 2 ? s.UseZolkLst : 0);
    exitRule(page, s.HideIcon != 0);
    SendDlgItemMessageA(page, IDC_DRWEB_VER, EM_LIMITTEXT, 3, 0);
    SetDlgItemTextA(page, IDC_DRWEB_VER, s.DrWebVer.chars);
    if (s.AutoDrWebVer) showDetectedVersion(page);
    enable(page, IDC_DRWEB_VER, !s.AutoDrWebVer);
    SendDlgItemMessageA(page, IDC_SKIP_FIRST_BEFORE, EM_LIMITTEXT, 1, 0);
    SetDlgItemTextA(page, IDC_SKIP_FIRST_BEFORE, std::to_string(s.SkipFirstBefore).c_str());
    newVersionRules(page);
    fillLanguageList(page, IDC_LANGUAGE, s.Language.chars);
}

void command(HWND page, int id, int code) {
    if (code == EN_CHANGE || code == CBN_SELCHANGE) {
        pageChanged(page);
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_SAVE_OLD_BASES:
    case IDC_SKIP_FIRST_BASE:
        newVersionRules(page);
        pageChanged(page);
        break;
    case IDC_EXIT_PROGRAM:
        sendQuit();
        break;
    case IDC_AUTO_DRWEB_VER: {
        bool automatic = isTicked(page, IDC_AUTO_DRWEB_VER);
        enable(page, IDC_DRWEB_VER, !automatic);
        if (automatic) showDetectedVersion(page);
        pageChanged(page);
        break;
    }
    case IDC_SHOW_SPLASH:
    case IDC_HIDE_ICON:
    case IDC_WAIT_INET:
    case IDC_SKIP_MAIN_BASE:
    case IDC_WARN_NEW_VER:
    case IDC_LOG_EMPTY_UPDATES:
    case IDC_USE_ZOLK_LST:
    case IDC_ENABLE_FILTER:
        pageChanged(page);
        break;
    default:
        break;
    }
}

void apply(HWND page) {
    Settings s;
    initSettings(s);
    s.ShowSplash = isTicked(page, IDC_SHOW_SPLASH);
    s.HideIcon = isTicked(page, IDC_HIDE_ICON);
    s.SaveOldBases = isTicked(page, IDC_SAVE_OLD_BASES);
    s.SkipMainBase = isTicked(page, IDC_SKIP_MAIN_BASE);
    s.SkipFirstBase = isTicked(page, IDC_SKIP_FIRST_BASE);
    s.WarnNewVer = isTicked(page, IDC_WARN_NEW_VER);
    s.LogEmptyUpdates = isTicked(page, IDC_LOG_EMPTY_UPDATES);
    s.AutoDrWebVer = isTicked(page, IDC_AUTO_DRWEB_VER);
    s.EnableFilter = isTicked(page, IDC_ENABLE_FILTER);
    s.WaitInet = state(page, IDC_WAIT_INET);
    s.UseZolkLst = state(page, IDC_USE_ZOLK_LST);
    exitRule(page, s.HideIcon != 0);
    char version[10];
    controlText(page, IDC_DRWEB_VER, version, sizeof version);
    s.DrWebVer.assignText(version);
    s.SkipFirstBefore = controlNumber(page, IDC_SKIP_FIRST_BEFORE);
    char language[128] = "";
    HWND list = GetDlgItem(page, IDC_LANGUAGE);
    LRESULT chosen = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (chosen != CB_ERR &&
        SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) < 128)
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                     reinterpret_cast<LPARAM>(language));
    s.Language.assignText(language);
    // Loading the file for the save chooses its old language; the new one
    // is chosen after it.
    savePageKeys(SettingsPage::more, s);
    freeSettings(s);
    selectLanguage(language);
    retranslateSheet();
    // The tray icon is hidden or shown at once.
    applySettings(false, 1);
}

const PageDefinition definition{
    1, translated, sizeof translated / sizeof translated[0], init, command, apply, nullptr};

} // namespace

INT_PTR CALLBACK morePageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return pageProcedure(definition, window, message, wParam, lParam);
}
