#include "shell/ControlChannel.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/CommandLine.h"
#include "shell/ControlSecurity.h"
#include "shell/Handles.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"

namespace {

constexpr DWORD blockSize = 1024;
constexpr int commandTextSize = 1020;

struct ControlBlock {
    LONG flags; // 32 bits, changed by interlocked operations
    char commandText[commandTextSize];
};
static_assert(sizeof(ControlBlock) == blockSize);

// flags: bit 0 a service runs the channel (bit 1 without desktop interaction,
// as earlier versions wrote it); closingFlag once it takes no more commands.
constexpr LONG serviceFlag = 1;
constexpr LONG closingFlag = 4;

// How long a start waits for the running instance to take its command, and
// for an ending instance to go.
constexpr DWORD takeWaitMs = 10000;
constexpr DWORD endWaitMs = 30000;
constexpr DWORD pollMs = 20;

// The block is shared with another process: its flags are read and changed
// as a whole, and each read below sees what the other side wrote before. A
// read takes no interlocked operation, which would fault on a read-only view.
LONG readFlags(const ControlBlock* control) {
    const LONG flags = *static_cast<const volatile LONG*>(&control->flags);
    MemoryBarrier();
    return flags;
}

bool commandTaken(const ControlBlock* control) {
    MemoryBarrier();
    return reinterpret_cast<const volatile char*>(control->commandText)[0] == 0;
}

ControlChannelState* current = nullptr;

// The names of the block and the event; a service's are global ("Global\"),
// so a user's second start in another session finds them.
void objectNames(bool global, char* blockName, char* eventName) {
    const char* prefix = global ? "Global\\" : "";
    std::snprintf(blockName, 64, "%s%s_%lu", prefix, windowClassName,
                  static_cast<unsigned long>(instanceIdentity));
    std::snprintf(eventName, 64, "%s%s_event_%lu", prefix, windowClassName,
                  static_cast<unsigned long>(instanceIdentity));
}

// What a command text asks; the last of these switches in this order wins.
InstanceCommand commandOf(const char* text) {
    InstanceCommand command = InstanceCommand::update;
    if (findSwitchIn(text, "/setup", false, nullptr)) command = InstanceCommand::setup;
    if (findSwitchIn(text, "/quit", false, nullptr)) command = InstanceCommand::quit;
    if (findSwitchIn(text, "/config", false, nullptr)) command = InstanceCommand::applySettings;
    if (findSwitchIn(text, "/rollback", false, nullptr)) command = InstanceCommand::rollBack;
    return command;
}

// Writes `text` into the block, cut to what the block holds. An empty command
// line is written as one space (still an update), so that an empty text
// always means "taken".
void writeCommand(ControlBlock* view, const char* text) {
    if (!*text) text = " ";
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(commandTextLimit)) length = commandTextLimit;
    std::memcpy(view->commandText, text, length);
    view->commandText[length] = 0;
    MemoryBarrier();
}

// Opens a running instance's block, the global name first; `global` tells
// which one was found.
OwnedHandle openRunningBlock(bool& global, char* eventName) {
    char blockName[64];
    for (int pass = 0; pass < 2; ++pass) {
        global = pass == 0;
        objectNames(global, blockName, eventName);
        OwnedHandle found(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, blockName));
        if (found) return found;
    }
    return OwnedHandle();
}

// Releases the running instance's listener. The event is auto-reset, so it
// stays set until the listener waits again: a command that arrives while the
// previous one is handled is not lost.
void signalRunning(const char* eventName) {
    OwnedHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName));
    if (event) SetEvent(event.get());
}

// Keeps the event just created (`made`, read right after the call that made
// it). A service takes none that existed before: another account could have
// made it first, with an access list that lets it wait on the event and take
// the signals; the service then runs without a working channel.
void keepCreated(OwnedHandle& into, HANDLE made) {
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    into.reset(made);
    if (serviceMode && existed) into.reset();
}

void setClosingFlag(HANDLE block) {
    MappedView view(block, FILE_MAP_READ | FILE_MAP_WRITE);
    if (!view) return;
    auto* control = static_cast<ControlBlock*>(view.get());
    InterlockedOr(&control->flags, closingFlag);
}

// The block this start made before it became the instance, until the channel
// takes it over. A start that ends before that (a newer copy takes over, a
// "/rollback" done here) marks it closing on the way out, so that a start
// that handed it a command meanwhile runs itself.
struct ClaimedBlock {
    OwnedHandle handle;
    ClaimedBlock() = default;
    ClaimedBlock(const ClaimedBlock&) = delete;
    ClaimedBlock& operator=(const ClaimedBlock&) = delete;
    ~ClaimedBlock() {
        if (handle) setClosingFlag(handle.get());
    }
} claimed;

enum class Claim { made, madeByAnother, none };

// Makes this folder's block before this start becomes the instance: of two
// starts that found none, or that waited for the same ending instance, only
// the one that made it goes on; the other hands its command to it.
Claim claimBlock() {
    char blockName[64], eventName[64];
    objectNames(serviceMode, blockName, eventName);
    ControlSecurity blockSecurity(blockRightsForEveryone);
    HANDLE made = CreateFileMappingA(INVALID_HANDLE_VALUE, blockSecurity.attributes(),
                                     PAGE_READWRITE, 0, blockSize, blockName);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!made) return Claim::none;
    if (!existed) {
        claimed.handle.reset(made);
        return Claim::made;
    }
    CloseHandle(made);
    // A service hands nothing to a block another account may have made first
    // (with an access list that could let it take the signals); it runs
    // without a channel.
    return serviceMode ? Claim::none : Claim::madeByAnother;
}

// The listener thread's body: it gets the channel, which outlives it.
DWORD WINAPI listen(void* parameter) {
    auto* channel = static_cast<ControlChannelState*>(parameter);
    HANDLE waits[2] = {channel->commandSignal.get(), channel->listenerStop.get()};
    for (;;) {
        DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        // A stop, or a wait that fails, ends the listener instead of spinning.
        if (woke != WAIT_OBJECT_0) return 0;
        mainWindow.send(MSG_INSTANCE_SIGNAL, 0, 0);
    }
}

} // namespace

ControlChannelState::ControlChannelState() {
    current = this;
}

ControlChannelState::~ControlChannelState() {
    current = nullptr;
}

// Waits for an ending instance's block to go (this process holds no handle
// to it any more): true once it has, or once the name belongs to a block
// that is not ending (another start's, made right after the old one went).
bool waitForInstanceEnd(bool global) {
    char blockName[64], eventName[64];
    objectNames(global, blockName, eventName);
    for (const ULONGLONG end = GetTickCount64() + endWaitMs; GetTickCount64() < end;) {
        OwnedHandle still(OpenFileMappingA(FILE_MAP_READ, FALSE, blockName));
        if (!still) return true;
        {
            MappedView view(still.get(), FILE_MAP_READ);
            if (view && !(readFlags(static_cast<ControlBlock*>(view.get())) & closingFlag))
                return true;
        }
        still.reset();
        Sleep(pollMs);
    }
    return false;
}

// The running instance is ending and will not take this start's command.
// "/quit" asks for just that; any other command runs here once it has gone.
Handover afterInstanceEnd(bool global) {
    if (commandOf(programArgumentsText.text()) == InstanceCommand::quit) return Handover::passed;
    return waitForInstanceEnd(global) ? Handover::runHere : Handover::failed;
}

enum class Delivery { taken, refused, unanswered };

// Writes this start's command into the running instance's block, signals it
// and waits until the instance has read the command (it clears the text) or
// has begun to end without reading it.
Delivery deliverCommand(ControlBlock* control, const char* eventName) {
    writeCommand(control, programArgumentsText.text());
    signalRunning(eventName);
    for (const ULONGLONG end = GetTickCount64() + takeWaitMs; GetTickCount64() < end;) {
        if (commandTaken(control)) return Delivery::taken;
        // The flag first: an instance reads no command after it set the flag,
        // so a text still there now was never read and never will be.
        if (readFlags(control) & closingFlag)
            return commandTaken(control) ? Delivery::taken : Delivery::refused;
        Sleep(pollMs);
    }
    // Busy, but not ending: the command waits in the block for it, as before.
    return Delivery::unanswered;
}

Handover handOver() {
    bool global = false;
    char eventName[64];
    OwnedHandle running = openRunningBlock(global, eventName);
    if (!running) return Handover::runHere;
    Delivery delivery;
    {
        MappedView view(running.get(), FILE_MAP_READ | FILE_MAP_WRITE);
        if (!view) return Handover::runHere;
        auto* control = static_cast<ControlBlock*>(view.get());
        const LONG flags = readFlags(control);
        // A service shows no windows: "/setup" beside one opens the settings
        // in this process, under this account's own rights.
        if ((flags & serviceFlag) && findSwitch("/setup", false, nullptr)) {
            setupClient = true;
            serviceMode = true;
            return Handover::runHere;
        }
        delivery = (flags & closingFlag) ? Delivery::refused : deliverCommand(control, eventName);
    }
    if (delivery != Delivery::refused) return Handover::passed;
    running.reset();
    return afterInstanceEnd(global);
}

Handover passToRunningInstance() {
    // Each round ends when another start made the block first; a few rounds
    // are only ever needed when starts keep coming while instances end.
    for (int round = 0; round < 4; ++round) {
        Handover handover = handOver();
        if (handover != Handover::runHere || setupClient) return handover;
        if (claimBlock() != Claim::madeByAnother) return Handover::runHere;
    }
    return Handover::failed;
}

void createControlChannel() {
    // The block is the one this start claimed (passToRunningInstance); none
    // was claimed by a setup client, or where the claim failed or a service
    // found a block it did not make, and then the instance runs without a
    // channel. It may already hold a command from a start that came since:
    // that is kept, and read once the listener runs.
    current->block = std::move(claimed.handle);
    if (!current->block) return;
    char blockName[64], eventName[64];
    objectNames(serviceMode, blockName, eventName);
    {
        MappedView view(current->block.get(), FILE_MAP_READ | FILE_MAP_WRITE);
        if (view)
            InterlockedExchange(&static_cast<ControlBlock*>(view.get())->flags,
                                !serviceMode  ? 0
                                : interactive ? serviceFlag
                                              : serviceFlag | 2);
    }
    ControlSecurity eventSecurity(eventRightsForEveryone);
    keepCreated(current->commandSignal,
                CreateEventA(eventSecurity.attributes(), FALSE, FALSE, eventName));
    current->listenerStop.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // Without the event nothing could wake the listener: none is started.
    if (!current->commandSignal || !current->listenerStop) return;
    current->listener.reset(CreateThread(nullptr, 0, listen, current, 0, nullptr));
    // A command written before the event existed signalled nothing; one
    // written from now on does.
    MappedView view(current->block.get(), FILE_MAP_READ);
    if (view && !commandTaken(static_cast<ControlBlock*>(view.get())))
        mainWindow.post(MSG_INSTANCE_COMMAND, 0, 0);
}

void markControlChannelClosing() {
    current->closing = true;
    if (current->block) setClosingFlag(current->block.get());
}

void closeControlChannel() {
    if (current->listener) {
        SetEvent(current->listenerStop.get());
        // The listener may be sending the window a signal just now: handle
        // sent messages while waiting, or both threads would wait for ever.
        HANDLE thread = current->listener.get();
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        }
        current->listener.reset();
    }
    current->commandSignal.reset();
    current->listenerStop.reset();
    current->block.reset();
}

bool controlChannelTakesCommands() {
    return current->block && !current->closing;
}

InstanceCommand readInstanceCommand() {
    MappedView view(current->block.get(), FILE_MAP_READ | FILE_MAP_WRITE);
    if (!view) return InstanceCommand::update;
    auto* control = static_cast<ControlBlock*>(view.get());
    // Another process wrote the text: read a bounded copy.
    char text[commandTextSize];
    MemoryBarrier();
    std::memcpy(text, control->commandText, commandTextSize);
    text[commandTextSize - 1] = 0;
    // Cleared after the copy: the start that wrote it sees it taken.
    MemoryBarrier();
    reinterpret_cast<volatile char*>(control->commandText)[0] = 0;
    return commandOf(text);
}

void sendConfigCommand() {
    bool global = false;
    char eventName[64];
    OwnedHandle running = openRunningBlock(global, eventName);
    if (!running) return;
    std::uint32_t flags = 0;
    {
        MappedView view(running.get(), FILE_MAP_READ | FILE_MAP_WRITE);
        if (!view) return;
        auto* control = static_cast<ControlBlock*>(view.get());
        flags = static_cast<std::uint32_t>(readFlags(control));
        writeCommand(control, " /config");
    }
    if (flags & serviceFlag) signalRunning(eventName);
}
