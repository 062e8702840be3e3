#pragma once
#include <windows.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/ProgressView.h"

// The semi-transparent progress window (dialog 125): the current message, a
// bar for the file being transferred, "Остановить" and "Скрыть". It runs on
// a thread of its own so that it stays responsive while the update thread
// blocks in a transfer.
//
// Threads: the update thread calls the ProgressView methods; they only post
// to the window and never wait for it, so no thread ever waits on another
// here. "Остановить" asks the window thread to stop the cycle by posting the
// tray menu's stop command to the main window.
class ProgressWindow : public ProgressView {
  public:
    ProgressWindow() = default;
    // Ends the window and its thread.
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void cycleStarted() override;
    void progressMessage(const ProgressMessage& message) override;
    void progressPercent(int percent) override;
    void methodEnded() override;
    void cycleEnded(const CycleOutcome& outcome) override;

    // The window while it exists (tests find it by this or by its controls).
    HWND window() const { return window_.load(); }

  private:
    bool open();
    void close();
    void run(std::shared_ptr<std::promise<HWND>> ready);
    static INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
    // The cycle's "ShowSplash", cleared by "Скрыть" and "Остановить" so the
    // window stays away for the rest of the cycle.
    std::atomic<bool> showSplash_{false};
    // The cycle's settings as the update thread loaded them.
    bool settingsLoaded_ = false;
    std::string showPath_, source_, destination_;
    // The newest text, handed from the update thread to the window.
    std::mutex textLock_;
    std::string text_;
};
