#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "shell/ProgressView.h"

// The semi-transparent progress window (dialog 125): the current message, a
// bar for the file being transferred, "Остановить" and "Скрыть". It runs on
// a thread of its own so that it stays responsive while the update thread
// blocks in a transfer.
//
// Threads. The update thread calls the ProgressView methods; each one writes
// what the window should show (shown or not, the newest text, the bar) into
// a slot under a short lock, wakes the progress thread and returns. It never
// waits for the progress thread: not for its start, not for the window to
// appear, not for it to end; a window that comes late shows the newest text.
// The progress thread, started at the first message and kept for the life of
// the program, owns the dialog alone: it makes, updates and destroys it as
// the slot asks. It waits only for its wake-up and its own messages, and
// only posts to the main window ("Остановить" posts the tray menu's stop
// command). The destructor asks the thread to end and waits a bounded time;
// a thread that has not ended by then is left to end with the process (it
// holds its own share of the slot, so nothing it touches goes away).
class ProgressWindow : public ProgressView {
  public:
    ProgressWindow();
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void cycleStarted() override;
    void progressMessage(const ProgressMessage& message) override;
    void progressPercent(int percent) override;
    void methodEnded() override;
    void cycleEnded(const CycleOutcome& outcome) override;

    // The shared slot and the thread's side (ProgressWindow.cpp).
    struct Shared;

  private:
    void close();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    // Update thread only: the cycle's "ShowPath", once read.
    bool settingsLoaded_ = false;
    std::string showPath_;
};
