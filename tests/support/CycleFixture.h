#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "settings/Settings.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/TempFolder.h"
#include "update/cycle/CycleEvents.h"
#include "update/cycle/UpdateMethods.h"
#include "update/engine/UpdateEngine.h"

// cp1251 texts the cycle writes.
inline const std::string messageNoDestination =
    "\xED\xE5\x20\xEE\xEF\xF0\xE5\xE4\xE5\xEB\xB8\xED\x20\xEA\xE0\xF2\xE0\xEB\xEE\xE3\x20\xED\xE0"
    "\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF";
inline const std::string messageUpdateFailed =
    "\xEE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5\x20\xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED\xEE\x20\xED\xE5"
    "\xF3\xE4\xE0\xF7\xED\xEE";
inline const std::string messageStopped =
    "\xEF\xF0\xE5\xF0\xE2\xE0\xED\xEE\x20\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xE5\xEB\xE5\xEC";

// Records what the cycle asks of the program around it.
class RecordingHost : public CycleEvents {
  public:
    std::atomic<int> exitCode{-1};
    std::atomic<int> states{0};
    std::atomic<int> waits{0};
    void stateChanged(TrayState) override { ++states; }
    // Called with the end, on the cycle's thread.
    std::function<void()> onCycleEnded;
    void cycleEnded(const CycleOutcome& outcome) override {
        if (outcome.exitCode >= 0) exitCode = outcome.exitCode;
        if (onCycleEnded) onCycleEnded();
    }
    void retryIn(int, RetryKind) override { ++waits; }

    // Every progress text shown, with how far the transfer after it got.
    struct Shown {
        ProgressKind kind;
        std::string text;
        std::string place;
        int percent = -1;
        std::uint64_t done = 0, total = 0;
    };
    std::mutex progressLock;
    std::vector<Shown> shown;
    void progressMessage(const ProgressMessage& m) override {
        std::lock_guard<std::mutex> guard(progressLock);
        shown.push_back({m.kind, m.text, m.place});
    }
    void progressPercent(int percent) override {
        std::lock_guard<std::mutex> guard(progressLock);
        if (!shown.empty()) shown.back().percent = percent;
    }
    void transferMoved(std::uint64_t done, std::uint64_t total) override {
        std::lock_guard<std::mutex> guard(progressLock);
        if (!shown.empty()) shown.back().done = done, shown.back().total = total;
    }
    // The last text shown as `text`, or a default one with no text.
    Shown lastShown(const std::string& text) {
        std::lock_guard<std::mutex> guard(progressLock);
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->text == text) return *it;
        return {ProgressKind::fetching, "", ""};
    }
};

// A method double: records which method ran with which source, and does `action`.
class RecordingMethods : public UpdateMethods {
  public:
    std::mutex lock;
    std::vector<std::string> calls;
    // The number of calls so far, for a thread other than the cycle's.
    std::size_t callCount() {
        std::lock_guard<std::mutex> guard(lock);
        return calls.size();
    }
    std::function<int()> action = [] { return 1; };

    void loadUnpacker(Cycle&) override {}
    void unloadUnpacker(Cycle&) override {}
    bool mirrorListUpdate(Cycle&, Settings& s) override { return record("mirror", s); }
    bool runArchiveUpdate(Cycle&, Settings& s, bool composed) override {
        return record(composed ? "archive-composed" : "archive", s);
    }
    bool networkListUpdate(Cycle&, Settings& s, bool) override { return record("network", s); }
    bool folderListUpdate(Cycle&, Settings& s, bool, bool) override { return record("folder", s); }

  private:
    bool record(const char* method, Settings& s) {
        {
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back(std::string(method) + " " + s.Source);
        }
        return action();
    }
};

// A configuration folder ("/dir:") with an optional settings file, the
// recording host and methods given to an engine, and the switches given.
class CycleFixture {
  public:
    TempFolder dir;
    RecordingHost host;
    RecordingMethods methods;
    UpdateEngine engine{host, &methods};

    explicit CycleFixture(const char* switches = "") : savedArgs_(programArgumentsText) {
        std::string folder = dir.path() + dir.file("x").substr(dir.path().size(), 1);
        configScope_.point(folder);
        programArgumentsText.assignText(switches);
    }
    ~CycleFixture() { programArgumentsText = savedArgs_; }
    void settings(const std::string& body) { dir.write("Zolk.ini", "[Zolk]\r\n" + body); }
    std::string log() const { return TempFolder::read(dir.file("Zolk.log")); }

  private:
    Str savedArgs_;
    ConfigDirectoryScope configScope_;
};
