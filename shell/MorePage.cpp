// Page 1 of the settings sheet, "Дополнительные": behaviour, handling of new
// anti-virus versions and the language.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "core/texts/Texts.h"
#include "settings/LoadedSettings.h"
#include "settings/PageKeys.h"
#include "shell/LanguageControls.h"
#include "shell/MainWindow.h"
#include "shell/SettingsPages.h"
#include "shell/SettingsSheet.h"
#include "shell/ShellState.h"
#include "shell/StartupSettings.h"
#include "shell/resources/resource.h"
#include "update/cycle/AntivirusDetection.h"

namespace {

// The edit fields and the language list are left out, since they hold values rather than captions.
const int translated[] = {IDC_SHOW_SPLASH,       IDC_HIDE_ICON,         IDC_EXIT_PROGRAM,
                          IDC_WAIT_INET,         IDC_NEW_VERSION_GROUP, IDC_SAVE_OLD_BASES,
                          IDC_SKIP_MAIN_BASE,    IDC_SKIP_FIRST_BASE,   IDC_WARN_NEW_VER,
                          IDC_LOG_EMPTY_UPDATES, IDC_USE_ZOLK_LST,      IDC_AUTO_DRWEB_VER,
                          IDC_ENABLE_FILTER,     IDC_LANGUAGE_LABEL,    IDC_STALE_BASES_LABEL};

// One table serves both init and apply, so a box listed here is shown and taken back without
// further code. Its id also needs a case in command, or a click on it would not mark the page as
// changed.
const BoxSetting boxes[] = {
    {IDC_SHOW_SPLASH, &Settings::ShowSplash, false},
    {IDC_HIDE_ICON, &Settings::HideIcon, false},
    {IDC_SAVE_OLD_BASES, &Settings::SaveOldBases, false},
    {IDC_SKIP_MAIN_BASE, &Settings::SkipMainBase, false},
    {IDC_SKIP_FIRST_BASE, &Settings::SkipFirstBase, false},
    {IDC_WARN_NEW_VER, &Settings::WarnNewVer, false},
    {IDC_LOG_EMPTY_UPDATES, &Settings::LogEmptyUpdates, false},
    {IDC_AUTO_DRWEB_VER, &Settings::AutoDrWebVer, false},
    {IDC_ENABLE_FILTER, &Settings::EnableFilter, false},
    {IDC_WAIT_INET, &Settings::WaitInet, true},
    {IDC_USE_ZOLK_LST, &Settings::UseZolkLst, true},
};
constexpr int boxCount = sizeof boxes / sizeof boxes[0];

// "Выход из Zolk" follows the saved "HideIcon", not the box: it is set when
// the page is made and when it is applied.
void exitRule(HWND page, bool hideIcon) {
    // In service mode the button stays disabled even when the icon is hidden.
    enable(page, IDC_EXIT_PROGRAM, hideIcon && !serviceMode);
}

// When no version is detected the field keeps what it held: the saved version in init, or the last
// text after a click on the box.
void showDetectedVersion(HWND page) {
    Str version;
    if (detectAntivirusVersion(version)) SetDlgItemTextA(page, IDC_DRWEB_VER, version.chars);
}

// Reads the ticks on the page, not the settings, so the boxes must be set first. The number field
// needs both ticks: with saving on and skipping off, the warning box is enabled but the number is
// not.
void newVersionRules(HWND page) {
    bool save = isTicked(page, IDC_SAVE_OLD_BASES);
    enable(page, IDC_SKIP_FIRST_BASE, save);
    enable(page, IDC_WARN_NEW_VER, save);
    enable(page, IDC_SKIP_FIRST_BEFORE, save && isTicked(page, IDC_SKIP_FIRST_BASE));
}

// The order matters: the boxes come first because newVersionRules reads them, and the saved
// version is written before a detected one, which then replaces it.
void init(HWND page, const Settings& s) {
    showBoxes(page, s, boxes, boxCount);
    exitRule(page, s.HideIcon != 0);
    // The limit holds for typing only; a longer text set by the program is still shown whole.
    SendDlgItemMessageA(page, IDC_DRWEB_VER, EM_LIMITTEXT, 3, 0);
    SetDlgItemTextA(page, IDC_DRWEB_VER, s.DrWebVer.chars);
    if (s.AutoDrWebVer) showDetectedVersion(page);
    enable(page, IDC_DRWEB_VER, !s.AutoDrWebVer);
    SendDlgItemMessageA(page, IDC_SKIP_FIRST_BEFORE, EM_LIMITTEXT, 1, 0);
    SetDlgItemTextA(page, IDC_SKIP_FIRST_BEFORE, std::to_string(s.SkipFirstBefore).c_str());
    newVersionRules(page);
    fillLanguageList(page, IDC_LANGUAGE, s.Language.chars);
    SendDlgItemMessageA(page, IDC_STALE_BASES_DAYS, EM_LIMITTEXT, 4, 0);
    // Shows the computed limit rather than the stored text. apply turns 7 back into an empty
    // setting, so both places must agree on the default.
    SetDlgItemTextA(page, IDC_STALE_BASES_DAYS, std::to_string(staleBasesLimit(s)).c_str());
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
        // Changes no setting, so the page is not marked as changed.
        sendQuit();
        break;
    case IDC_AUTO_DRWEB_VER: {
        bool automatic = isTicked(page, IDC_AUTO_DRWEB_VER);
        // Automatic detection locks the field. Unticking the box leaves the detected version there
        // as a starting point for editing.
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
    // The page's values; savePageKeys takes only this page's keys from it.
    LoadedSettings edited(1);
    Settings& s = edited.values;
    takeBoxes(page, s, boxes, boxCount);
    // Uses the value just taken from the box, so the button follows the new setting from here on.
    exitRule(page, s.HideIcon != 0);
    char version[10];
    controlText(page, IDC_DRWEB_VER, version, sizeof version);
    s.DrWebVer.assignText(version);
    s.SkipFirstBefore = controlNumber(page, IDC_SKIP_FIRST_BEFORE);
    // The default (and an empty field) stays unwritten, so the file keeps its form.
    char days[8];
    controlText(page, IDC_STALE_BASES_DAYS, days, sizeof days);
    // The comparison is by text: "7" is stored as empty, while "07" is stored as typed.
    s.StaleBasesDays.assignText(std::string(days) == "7" ? "" : days);
    char language[128] = "";
    HWND list = GetDlgItem(page, IDC_LANGUAGE);
    LRESULT chosen = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // The reported length leaves out the ending null, so a name of 127 characters just fills the
    // buffer. With no choice or a longer name, the language stays empty and is saved so.
    if (chosen != CB_ERR &&
        SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) < 128)
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                     reinterpret_cast<LPARAM>(language));
    s.Language.assignText(language);
    // Loading the file for the save chooses its old language; the new one
    // is chosen after it.
    savePageKeys(SettingsPage::more, s);
    selectLanguage(language);
    // Follows selectLanguage so that the open sheet takes its texts from the new language.
    retranslateSheet();
    // The tray icon is hidden or shown at once.
    applySettings(false, 1);
}

// Ties the handlers above to page 1; the count comes from the array, so a new caption needs no
// change here.
const PageDefinition definition{
    1, translated, sizeof translated / sizeof translated[0], init, command, apply, nullptr};

} // namespace

INT_PTR CALLBACK morePageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return pageProcedure(definition, window, message, wParam, lParam);
}
