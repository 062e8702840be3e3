#pragma once
#include <atomic>
#include <chrono>

#include "core/FileStateCache.h"
#include "core/Str.h"
#include "net/NetContext.h"
#include "settings/Settings.h"
#include "update/cycle/CycleEvents.h"
#include "update/cycle/CycleOwner.h"
#include "update/unpack/Unpacker.h"
#include "update/unpack/UnzipLibrary.h"

class Cycle;

// Turns the block-by-block progress of the network layer into the cycle's
// progress events: a percentage when it changes, the byte counts now and then.
class CycleTransferProgress : public TransferProgress {
  public:
    explicit CycleTransferProgress(Cycle& cycle) : cycle_(cycle) {}
    void moved(std::uint64_t done, std::uint64_t total) override;
    // A new transfer starts with the next block.
    void restart() { lastPercent_ = -1; }

  private:
    Cycle& cycle_;
    int lastPercent_ = -1;
    std::chrono::steady_clock::time_point lastBytes_{};
};

// One running update cycle and everything it owns. Made by the engine on the
// update thread and passed down to every step; nothing here is reached from
// another thread except through UpdateEngine::stop, which only sets
// `stopRequested` and closes the connections of `net`.
class UpdateLog;

class Cycle {
  public:
    Cycle(CycleOwner& engine, bool startup);
    ~Cycle();
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;

    CycleOwner& engine;
    // The start-up update (or a retry of it).
    const bool startup;
    Settings settings;
    NetContext net;
    CycleTransferProgress transferProgress{*this};
    // The LZMA library around each method run, the ZIP library around the
    // archive method's unpack phase.
    Unpacker unpacker;
    UnzipLibrary unzip;
    // The report of a list-driven update, handed to the program list:
    // "drweb32.lst", CR LF and every listed name; and "drweb32.lst", CR LF and
    // every replaced name (empty when nothing changed).
    Str listedFiles;
    Str updatedFiles;
    // The checksums of the installed files (and cached archives) that did not
    // change: opened once the anti-virus folder is known, saved at the end,
    // closed with the cycle. The engine's, so that it can be opened ahead.
    FileStateCache& fileStates;
    // The user asked the cycle to stop; it ends at its next check.
    std::atomic<bool> stopRequested{false};
    // The installed list announced a new anti-virus version.
    bool newVersionFound = false;

    CycleEvents& events();
    UpdateLog& log();
    void setTrayState(TrayState state);
    // After an internet check: with `available` returns true. Otherwise
    // announces the retry, shows the waiting state and returns false: the
    // cycle then ends as waiting.
    bool waitForInternet(bool available);
    // A progress text for the progress window; a new text starts a new
    // transfer's progress.
    void progress(ProgressKind kind, const char* text = "", const char* extra = "");

  private:
    // The place a progress message of `kind` names (see ProgressMessage).
    const char* progressPlace(ProgressKind kind, const char* extra) const;
};
