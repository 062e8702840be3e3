#include "shell/ProgressWindow.h"

#include <chrono>
#include <commctrl.h>
#include <memory>

#include "settings/Settings.h"
#include "settings/SplashPosition.h"
#include "shell/LanguageControls.h"
#include "shell/LoadedSettings.h"
#include "shell/ShellState.h"
#include "shell/WindowLooks.h"
#include "shell/resources/resource.h"
#include "update/display/ProgressText.h"

namespace {

// wParam: the percentage of the current transfer.
constexpr UINT MSG_PROGRESS = 1124;
// A new text waits in the window's slot.
constexpr UINT MSG_PROGRESS_TEXT = WM_APP + 40;
// The cycle is over: the window ends itself on its own thread.
constexpr UINT MSG_PROGRESS_CLOSE = WM_APP + 41;

const int translated[] = {IDC_PROGRESS_STOP, IDC_PROGRESS_HIDE};

void storePosition(HWND dialog) {
    LoadedSettings s(1);
    if (s.values.SplashPosition == 0) return;
    RECT r;
    GetWindowRect(dialog, &r);
    s.values.SplashPosition = encodeSplashPosition(r.left, r.top);
    saveSettings(s.values);
}

void restorePosition(HWND dialog) {
    LoadedSettings s(1);
    int left = 0, top = 0;
    if (decodeSplashPosition(s.values.SplashPosition, left, top))
        SetWindowPos(dialog, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE);
}

} // namespace

ProgressWindow::~ProgressWindow() {
    close();
    if (thread_.joinable()) thread_.join();
}

ProgressView* startupProgressView() {
    static ProgressWindow window;
    return &window;
}

void ProgressWindow::cycleStarted() {
    LoadedSettings s;
    showSplash_ = s.values.ShowSplash != 0;
    showPath_ = s.values.ShowPath.chars;
    source_ = s.values.Source;
    destination_ = s.values.Destination;
    settingsLoaded_ = true;
}

void ProgressWindow::progressMessage(const ProgressMessage& message) {
    if (!settingsLoaded_) cycleStarted();
    if (!window_.load() && !open()) return;
    std::string text =
        progressText(message, showPath_.c_str(), source_.c_str(), destination_.c_str());
    if (text.empty()) return;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        text_ = std::move(text);
    }
    if (HWND w = window_.load()) PostMessageA(w, MSG_PROGRESS_TEXT, 0, 0);
}

void ProgressWindow::progressPercent(int percent) {
    if (HWND w = window_.load()) PostMessageA(w, MSG_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void ProgressWindow::methodEnded() {
    close();
}

void ProgressWindow::cycleEnded(const CycleOutcome&) {
    close();
    settingsLoaded_ = false;
}

bool ProgressWindow::open() {
    if (!interactive || !showSplash_.load()) return false;
    // A window closed earlier may still be saving its position.
    if (thread_.joinable()) thread_.join();
    auto ready = std::make_shared<std::promise<HWND>>();
    std::future<HWND> shown = ready->get_future();
    thread_ = std::thread(&ProgressWindow::run, this, ready);
    // A window that comes later serves the later messages; this one is dropped.
    if (shown.wait_for(std::chrono::milliseconds(1000)) != std::future_status::ready) return false;
    return shown.get() != nullptr;
}

void ProgressWindow::close() {
    if (HWND w = window_.load()) PostMessageA(w, MSG_PROGRESS_CLOSE, 0, 0);
}

void ProgressWindow::run(std::shared_ptr<std::promise<HWND>> ready) {
    // No owner: an owner on the window thread would join the two threads'
    // input, and this thread could then wait for the window thread while
    // the window thread waits for the cycle.
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS),
                                     nullptr, dialogProcedure, reinterpret_cast<LPARAM>(this));
    ready->set_value(dialog);
    if (!dialog) return;
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    MSG msg;
    int result = 0;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (msg.message == WM_QUIT) result = static_cast<int>(msg.wParam);
    // The stop runs on the window thread, as the tray menu's does.
    if (result == 1) mainWindow.post(WM_COMMAND, IDM_STOP, 0);
}

INT_PTR CALLBACK ProgressWindow::dialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self ? self->handle(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR ProgressWindow::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The buttons keep the window away for the rest of the cycle.
    auto finish = [&](int result, bool byUser) {
        if (byUser) showSplash_ = false;
        DestroyWindow(dialog);
        PostQuitMessage(result);
    };
    switch (message) {
    case WM_INITDIALOG:
        makeTranslucent(dialog, 220);
        SetWindowLongPtrA(dialog, GWL_EXSTYLE,
                          GetWindowLongPtrA(dialog, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
        window_ = dialog;
        translateControls(dialog, translated, 2);
        useClassicLook(GetDlgItem(dialog, IDC_PROGRESS_BAR));
        SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        restorePosition(dialog);
        return FALSE;
    case WM_DESTROY:
        window_ = nullptr;
        storePosition(dialog);
        return FALSE;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOMOVE)) {
            RECT r;
            GetWindowRect(dialog, &r);
            int left = pos->x, top = pos->y;
            keepNearScreen(left, top, r.right - r.left, r.bottom - r.top,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            pos->x = left;
            pos->y = top;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PROGRESS_STOP) {
            finish(1, true);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_PROGRESS_HIDE) {
            finish(0, true);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN:
        dragWindow(dialog);
        return TRUE;
    case MSG_PROGRESS_TEXT: {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(textLock_);
            text = text_;
        }
        SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text.c_str());
        // A new message hides the bar until its transfer reports progress.
        ShowWindow(GetDlgItem(dialog, IDC_PROGRESS_BAR), SW_HIDE);
        return TRUE;
    }
    case MSG_PROGRESS:
        ShowWindow(GetDlgItem(dialog, IDC_PROGRESS_BAR), SW_SHOW);
        SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_SETPOS, wParam, 0);
        return TRUE;
    case MSG_PROGRESS_CLOSE:
        finish(0, false);
        return TRUE;
    default:
        return FALSE;
    }
}
