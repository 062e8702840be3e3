#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

// The log page of the settings sheet ("Журнал") while it exists: the log
// writer mirrors its lines into the page's list, and the clear button is grey
// while a cycle runs.
//
// Threads: the log writer's mirror never sends to the page: the change is
// queued and posted and the page's own thread applies it, so a thread that
// logs never waits for the window thread (which may itself wait for the log
// while it stops a cycle).

// The page's link to the log writer. Made and ended on the window thread,
// which alone shows the page and keeps `cycleBusy`; the thread that logs
// reads `window` and fills `changes` under `changesLock`. runApplication owns
// the one instance; the functions below act on it.
struct LogPageState {
    struct Change {
        bool hasLine;
        std::string line;
        int limit;
        bool prepend;
    };

    LogPageState();
    ~LogPageState();
    LogPageState(const LogPageState&) = delete;
    LogPageState& operator=(const LogPageState&) = delete;

    // The page while it follows the log, else null.
    std::atomic<HWND> window{nullptr};
    // Whether a cycle runs, kept while no page exists for the next one made.
    bool cycleBusy = false;
    std::mutex changesLock;
    std::deque<Change> changes;
};

// 1 when a cycle starts, 0 when it has ended (on the window thread, which
// starts the cycles and hears of their end, so the button follows whether
// one runs, its delay before the update included).
void setLogPageBusy(bool busy);

// The sheet is closing: the page's list stops following the log.
void closeLogPage();
