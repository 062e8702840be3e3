#include "shell/ProgressWindow.h"

#include <commctrl.h>

#include <mutex>
#include <utility>

#include "settings/LoadedSettings.h"
#include "settings/Settings.h"
#include "settings/SplashPosition.h"
#include "shell/Handles.h"
#include "shell/LanguageControls.h"
#include "shell/ShellState.h"
#include "shell/WindowLooks.h"
#include "shell/resources/resource.h"
#include "update/display/ProgressText.h"

namespace {

// wParam: the percentage of the current transfer. In the application's own
// range, apart from the main window's numbered messages (MSG_TRAY and on).
constexpr UINT MSG_PROGRESS = WM_APP + 40;

// How long the destructor waits for the progress thread to end.
constexpr DWORD endWaitMilliseconds = 2000;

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

// What the update thread wants shown, and the progress thread's own part.
struct ProgressWindow::Shared {
    // Guards the wanted state below; held only to copy or change it.
    std::mutex lock;
    // The cycle's "ShowSplash", cleared by "Скрыть" and "Остановить" so the
    // window stays away for the rest of the cycle.
    bool showSplash = false;
    bool shown = false;
    // The newest text; a new one has a new serial and hides the bar until its
    // transfer reports progress (-1: the bar is hidden).
    unsigned textSerial = 0;
    std::string text;
    int percent = -1;
    bool quit = false;

    // Wakes the progress thread (auto-reset); `ended` is set when it is done.
    OwnedHandle wake{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    OwnedHandle ended{CreateEventA(nullptr, TRUE, FALSE, nullptr)};

    // Progress thread only.
    HWND dialog = nullptr;
    unsigned shownSerial = 0;
    int shownPercent = -2;

    void run();
    void apply();
    static INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

ProgressWindow::ProgressWindow() : shared_(std::make_shared<Shared>()) {}

ProgressWindow::~ProgressWindow() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->quit = true;
    }
    SetEvent(shared_->wake.get());
    if (WaitForSingleObject(shared_->ended.get(), endWaitMilliseconds) == WAIT_OBJECT_0)
        thread_.join();
    else
        thread_.detach();
}

ProgressView* startupProgressView() {
    static ProgressWindow window;
    return &window;
}

void ProgressWindow::cycleStarted() {
    LoadedSettings s;
    showPath_ = s.values.ShowPath.chars;
    settingsLoaded_ = true;
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->showSplash = s.values.ShowSplash != 0;
}

void ProgressWindow::progressMessage(const ProgressMessage& message) {
    if (!settingsLoaded_) cycleStarted();
    if (!interactive || !shared_->wake) return;
    std::string text = progressText(message, showPath_.c_str());
    if (text.empty()) return;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        if (!shared_->showSplash) return;
        shared_->shown = true;
        shared_->text = std::move(text);
        ++shared_->textSerial;
        shared_->percent = -1;
    }
    // The thread starts with the first window; starting it waits for nothing
    // the thread does.
    if (!thread_.joinable()) thread_ = std::thread([shared = shared_] { shared->run(); });
    SetEvent(shared_->wake.get());
}

void ProgressWindow::progressPercent(int percent) {
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        if (!shared_->shown || shared_->percent == percent) return;
        shared_->percent = percent;
    }
    SetEvent(shared_->wake.get());
}

void ProgressWindow::methodEnded() {
    close();
}

void ProgressWindow::cycleEnded(const CycleOutcome&) {
    close();
    settingsLoaded_ = false;
}

void ProgressWindow::close() {
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        if (!shared_->shown) return;
        shared_->shown = false;
    }
    SetEvent(shared_->wake.get());
}

void ProgressWindow::Shared::run() {
    for (;;) {
        HANDLE handles[] = {wake.get()};
        MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog && IsDialogMessageA(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (quit) break;
        }
        apply();
    }
    if (dialog) DestroyWindow(dialog);
    SetEvent(ended.get());
}

// Brings the dialog to what the update thread last asked for.
void ProgressWindow::Shared::apply() {
    bool wanted;
    unsigned serial;
    std::string newText;
    int newPercent;
    {
        std::lock_guard<std::mutex> guard(lock);
        wanted = shown;
        serial = textSerial;
        newPercent = percent;
        if (wanted && serial != shownSerial) newText = text;
    }
    if (!wanted) {
        if (dialog) DestroyWindow(dialog);
        return;
    }
    if (!dialog) {
        // No owner: an owner on the window thread would join the two threads'
        // input, and this thread could then wait for the window thread while
        // the window thread waits for the cycle.
        CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                           dialogProcedure, reinterpret_cast<LPARAM>(this));
        if (!dialog) return;
        shownSerial = 0;
        shownPercent = -2;
        if (newText.empty()) {
            std::lock_guard<std::mutex> guard(lock);
            newText = text;
        }
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
    }
    if (serial != shownSerial) {
        shownSerial = serial;
        SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, newText.c_str());
    }
    if (newPercent != shownPercent) {
        shownPercent = newPercent;
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
        // A new message hides the bar until its transfer reports progress.
        if (newPercent < 0) {
            ShowWindow(bar, SW_HIDE);
        } else {
            ShowWindow(bar, SW_SHOW);
            SendMessageA(dialog, MSG_PROGRESS, static_cast<WPARAM>(newPercent), 0);
        }
    }
}

INT_PTR CALLBACK ProgressWindow::Shared::dialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                         LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<Shared*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self ? self->handle(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR ProgressWindow::Shared::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The buttons keep the window away for the rest of the cycle.
    auto finish = [&](bool stop) {
        {
            std::lock_guard<std::mutex> guard(lock);
            showSplash = false;
            shown = false;
        }
        DestroyWindow(window);
        // The stop runs on the window thread, as the tray menu's does.
        if (stop) mainWindow.post(WM_COMMAND, IDM_STOP, 0);
    };
    switch (message) {
    case WM_INITDIALOG:
        dialog = window;
        makeTranslucent(window, 220);
        SetWindowLongPtrA(window, GWL_EXSTYLE,
                          GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
        translateControls(window, translated, 2);
        useClassicLook(GetDlgItem(window, IDC_PROGRESS_BAR));
        SendDlgItemMessageA(window, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        restorePosition(window);
        return FALSE;
    case WM_DESTROY:
        dialog = nullptr;
        storePosition(window);
        return FALSE;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOMOVE)) {
            RECT r;
            GetWindowRect(window, &r);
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
            finish(true);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_PROGRESS_HIDE) {
            finish(false);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN:
        dragWindow(window);
        return TRUE;
    case MSG_PROGRESS:
        ShowWindow(GetDlgItem(window, IDC_PROGRESS_BAR), SW_SHOW);
        SendDlgItemMessageA(window, IDC_PROGRESS_BAR, PBM_SETPOS, wParam, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
