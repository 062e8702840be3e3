// Page 3 of the settings sheet, "Журнал": the log file, its clearing and its
// line limit.
#include "shell/LogPage.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "core/Str.h"
#include "platform/Files.h"
#include "settings/LoadedSettings.h"
#include "settings/PageKeys.h"
#include "shell/SettingsPages.h"
#include "shell/resources/resource.h"
#include "update/display/SettingsEditing.h"
#include "update/log/Log.h"

namespace {

// Changes of the log wait here for the page's thread.
constexpr UINT MSG_LOG_CHANGED = WM_APP + 50;

const int translated[] = {IDC_LOG_CLEAR, IDC_LOG_LIMITED};

using LogChange = LogPageState::Change;

LogPageState* current = nullptr;

// On the logging thread: queue a copy and wake the page; the lock is held
// only around the queue, never across a message.
void mirror(const char* line, int limit, bool prepend) {
    HWND page = current->window.load();
    if (!page) return;
    {
        std::lock_guard<std::mutex> guard(current->changesLock);
        current->changes.push_back({line != nullptr, line ? line : "", limit, prepend});
    }
    PostMessageA(page, MSG_LOG_CHANGED, 0, 0);
}

void selectLast(HWND list) {
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (count > 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
}

// `fresh`: the list was just filled from the file, which may already hold
// the queued lines; those are not added twice.
void applyChanges(HWND page, bool fresh) {
    std::deque<LogChange> taken;
    {
        std::lock_guard<std::mutex> guard(current->changesLock);
        taken.swap(current->changes);
    }
    HWND list = GetDlgItem(page, IDC_LOG_LINES);
    for (const LogChange& c : taken) {
        if (fresh && c.hasLine &&
            SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(c.line.c_str())) >= 0)
            continue;
        if (c.limit > 0) {
            // Room for the new line within the limit, as the file keeps it.
            LRESULT keep = c.hasLine ? c.limit - 1 : c.limit;
            // The oldest lines go, from the top, as in the file.
            while (SendMessageA(list, LB_GETCOUNT, 0, 0) > keep)
                SendMessageA(list, LB_DELETESTRING, 0, 0);
        }
        if (c.hasLine) {
            LRESULT at =
                SendMessageA(list, LB_INSERTSTRING, c.prepend ? 0 : static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(c.line.c_str()));
            if (at >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        } else {
            selectLast(list);
        }
    }
}

void fillFromLog(HWND list) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    char name[MAX_PATH];
    logFileName(name);
    Str text;
    if (!text.readFile(name)) return;
    for (const std::string& line : joinedItems(text.chars, "\r\n"))
        if (SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) < 0) break;
}

bool cycleRunning() {
    return current->cycleBusy;
}

void init(HWND page, const Settings& s) {
    tick(page, IDC_LOG_LIMITED, s.LogLimited != 0);
    SendDlgItemMessageA(page, IDC_LOG_LIMIT, EM_LIMITTEXT, 3, 0);
    SetDlgItemTextA(page, IDC_LOG_LIMIT, std::to_string(s.LogLimit).c_str());
    enable(page, IDC_LOG_LIMIT, s.LogLimited != 0);
    // Follow the log before reading it: a line written meanwhile is then
    // queued, and the ones the file already held are dropped from the queue.
    current->window = page;
    setLogPageMirror(mirror);
    fillFromLog(GetDlgItem(page, IDC_LOG_LINES));
    applyChanges(page, true);
    enable(page, IDC_LOG_CLEAR, !cycleRunning());
}

void activated(HWND page) {
    selectLast(GetDlgItem(page, IDC_LOG_LINES));
}

void command(HWND page, int id, int code) {
    if (code == EN_CHANGE) {
        pageChanged(page);
        return;
    }
    if (code != BN_CLICKED) return;
    if (id == IDC_LOG_CLEAR) {
        // A click already queued when a cycle started finds it running.
        if (cycleRunning()) return;
        // Lines still queued for the list are in the file that goes now (a
        // stop's line, say, logged on this thread as its cycle ended): they
        // go with it, or they would come back into the emptied list.
        {
            std::lock_guard<std::mutex> guard(current->changesLock);
            current->changes.clear();
        }
        SendDlgItemMessageA(page, IDC_LOG_LINES, LB_RESETCONTENT, 0, 0);
        char name[MAX_PATH];
        logFileName(name);
        platform::deleteFile(name);
    } else if (id == IDC_LOG_LIMITED) {
        enable(page, IDC_LOG_LIMIT, isTicked(page, IDC_LOG_LIMITED));
        pageChanged(page);
    }
}

void apply(HWND page) {
    // The page's values; savePageKeys takes only this page's keys from it.
    LoadedSettings edited(1);
    Settings& s = edited.values;
    s.LogLimited = isTicked(page, IDC_LOG_LIMITED);
    s.LogLimit = controlNumber(page, IDC_LOG_LIMIT);
    appendLogLine(nullptr, s.LogLimited ? s.LogLimit : 0, false);
    savePageKeys(SettingsPage::log, s);
}

const PageDefinition definition{
    3, translated, sizeof translated / sizeof translated[0], init, command, apply, activated};

} // namespace

LogPageState::LogPageState() {
    current = this;
}

LogPageState::~LogPageState() {
    setLogPageMirror(nullptr);
    current = nullptr;
}

void setLogPageBusy(bool busy) {
    current->cycleBusy = busy;
    // The page lives on this thread: the button changes with the state, not
    // a message later, when a click may already have come through.
    if (HWND page = current->window.load()) enable(page, IDC_LOG_CLEAR, !busy);
}

void closeLogPage() {
    setLogPageMirror(nullptr);
    current->window = nullptr;
    std::lock_guard<std::mutex> guard(current->changesLock);
    current->changes.clear();
}

INT_PTR CALLBACK logPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_LOG_CHANGED) {
        applyChanges(window, false);
        return TRUE;
    }
    return pageProcedure(definition, window, message, wParam, lParam);
}
