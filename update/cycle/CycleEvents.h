#pragma once
#include <cstdint>
#include <string>

// What a running update cycle tells the program around it (the tray window,
// the progress window, the console). The Windows shell and the console front
// end each install their own receiver; the default ignores everything, which
// is what a headless run without a window needs.
//
// Threads: every method is called on the update thread while its cycle runs,
// and each event carries its own copy of its data, so a receiver keeps nothing
// that points into the cycle. The Win32 receiver may only post the event to
// its window (PostMessage) and return; the window thread then acts on it. No
// method may wait for the window thread, which may itself be waiting for the
// cycle to stop.

// The tray icon's states; `none` until a cycle set one.
enum class TrayState { none, idle, busy, waiting, error, newVersion };

// Which retry the program should arm when the cycle waits for the Internet:
// the one of a start-up update or the one of any other cycle.
enum class RetryKind { startup, other };

// The kinds of progress message, by the prefix the progress window puts in
// front of the text: "Загрузка ", "Соединение с ", "Отсылка ", "Поиск
// обновлений на сервере..." (no text), and "Загрузка " with the server folder
// as the extra text.
enum class ProgressKind { fetching, connecting, sending, searching, fetchingFrom };

struct ProgressMessage {
    ProgressKind kind = ProgressKind::fetching;
    std::string text;
    std::string extra;
    // Where the transfer goes on, as the cycle sees it at this moment: the
    // source in use for a download (the current mirror of a mirror list), the
    // destination being served for a sending, the server folder for a download
    // in the archive method; empty for the other kinds. Never with credentials.
    std::string place;
};

// How a cycle ended.
struct CycleOutcome {
    // The cycle's result: true success (a stop counts as one), false failure.
    bool success = true;
    // The cycle ended waiting for the Internet; a retryIn event came before.
    // Otherwise any armed retry is over.
    bool waiting = false;
    // A destination was set and a method ran: the next periodic update is one
    // full interval away, the log page is free again and a replaced program
    // file may be put in place.
    bool methodRan = false;
    // 0 or 1 when the start-up update with "ExitAfterUpdate" asks the program
    // to end with that code; -1 otherwise.
    int exitCode = -1;
};

class CycleEvents {
  public:
    virtual ~CycleEvents() = default;

    // The tray state changed. `busy` comes when the method starts; the log
    // page is busy from then until cycleEnded.
    virtual void stateChanged(TrayState /*state*/) {}
    // A progress text for the progress window.
    virtual void progressMessage(const ProgressMessage& /*message*/) {}
    // How far the current transfer is, 0-100; sent when the figure changes.
    virtual void progressPercent(int /*percent*/) {}
    // The bytes of the current transfer moved so far and its size (0 when not
    // known), at most about ten times a second and once when it is complete.
    virtual void transferMoved(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    // No network: start the cycle again in `seconds`, as the retry of `kind`.
    virtual void retryIn(int /*seconds*/, RetryKind /*kind*/) {}
    // The update method is over; the progress window closes (the program
    // list and the distribution may still run).
    virtual void methodEnded() {}
    // The cycle is over; the last event of a cycle.
    virtual void cycleEnded(const CycleOutcome& /*outcome*/) {}
};
