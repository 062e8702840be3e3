#include "shell/ControlChannel.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/CommandLine.h"
#include "shell/ControlSecurity.h"
#include "shell/Handles.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"

namespace {

constexpr DWORD blockSize = 1024;
constexpr int commandTextSize = 1020;

struct ControlBlock {
    std::uint32_t flags;
    char commandText[commandTextSize];
};
static_assert(sizeof(ControlBlock) == blockSize);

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

// Writes `text` into the block, cut to what the block holds.
void writeCommand(ControlBlock* view, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(commandTextLimit)) length = commandTextLimit;
    std::memcpy(view->commandText, text, length);
    view->commandText[length] = 0;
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

// Keeps a channel object just created (`made`, read right after the call that
// made it). A service takes none that existed before: another account could
// have made it first, with an access list that lets it wait on the event and
// take the signals; the service then runs without a channel.
void keepCreated(OwnedHandle& into, HANDLE made) {
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    into.reset(made);
    if (serviceMode && existed) into.reset();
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

bool passToRunningInstance() {
    bool global = false;
    char eventName[64];
    OwnedHandle running = openRunningBlock(global, eventName);
    if (!running) return false;
    {
        MappedView view(running.get(), FILE_MAP_READ | FILE_MAP_WRITE);
        if (!view) return false;
        auto* control = static_cast<ControlBlock*>(view.get());
        // A service shows no windows: "/setup" beside one opens the settings
        // in this process, under this account's own rights.
        if ((control->flags & 1) && findSwitch("/setup", false, nullptr)) {
            setupClient = true;
            serviceMode = true;
            return false;
        }
        writeCommand(control, programArgumentsText.text());
    }
    signalRunning(eventName);
    return true;
}

void createControlChannel() {
    if (setupClient) return;
    char blockName[64], eventName[64];
    objectNames(serviceMode, blockName, eventName);
    ControlSecurity blockSecurity(blockRightsForEveryone);
    keepCreated(current->block, CreateFileMappingA(INVALID_HANDLE_VALUE, blockSecurity.attributes(),
                                                   PAGE_READWRITE, 0, blockSize, blockName));
    if (!current->block) return;
    {
        MappedView view(current->block.get(), FILE_MAP_READ | FILE_MAP_WRITE);
        if (view) {
            auto* control = static_cast<ControlBlock*>(view.get());
            control->commandText[0] = 0;
            control->flags = !serviceMode ? 0 : interactive ? 1 : 3;
        }
    }
    ControlSecurity eventSecurity(eventRightsForEveryone);
    keepCreated(current->commandSignal,
                CreateEventA(eventSecurity.attributes(), FALSE, FALSE, eventName));
    current->listenerStop.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // Without the event nothing could wake the listener: none is started.
    if (!current->commandSignal || !current->listenerStop) return;
    current->listener.reset(CreateThread(nullptr, 0, listen, current, 0, nullptr));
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

bool controlChannelExists() {
    return static_cast<bool>(current->block);
}

InstanceCommand readInstanceCommand() {
    MappedView view(current->block.get(), FILE_MAP_READ | FILE_MAP_WRITE);
    if (!view) return InstanceCommand::update;
    auto* control = static_cast<ControlBlock*>(view.get());
    // Another process wrote the text: read a bounded copy.
    char text[commandTextSize];
    std::memcpy(text, control->commandText, commandTextSize);
    text[commandTextSize - 1] = 0;
    control->commandText[0] = 0;
    // The last of these switches in this order wins.
    InstanceCommand command = InstanceCommand::update;
    if (findSwitchIn(text, "/setup", false, nullptr)) command = InstanceCommand::setup;
    if (findSwitchIn(text, "/quit", false, nullptr)) command = InstanceCommand::quit;
    if (findSwitchIn(text, "/config", false, nullptr)) command = InstanceCommand::applySettings;
    if (findSwitchIn(text, "/rollback", false, nullptr)) command = InstanceCommand::rollBack;
    return command;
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
        flags = control->flags;
        writeCommand(control, " /config");
    }
    if (flags & 1) signalRunning(eventName);
}
