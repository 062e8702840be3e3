#pragma once
#include "shell/Handles.h"

// The single-instance check and the control channel between instances: a
// named 1024-byte block and a named event per configuration folder. A second
// start writes its command line into the block and signals the event; the
// running instance reads the command on its window thread.

// The channel's objects while this instance runs one. Made and ended on the
// window thread, which alone reads and writes the block; the listener thread
// only waits on the two events and sends the signal to the main window.
// runApplication owns the one instance; the functions below act on it.
struct ControlChannelState {
    ControlChannelState();
    ~ControlChannelState();
    ControlChannelState(const ControlChannelState&) = delete;
    ControlChannelState& operator=(const ControlChannelState&) = delete;

    OwnedHandle block;
    OwnedHandle commandSignal;
    OwnedHandle listenerStop;
    OwnedHandle listener;
};

// Before the main window exists: true when a running instance took this
// process's command line (the process then ends with 0). A "/setup" start
// beside a service becomes a setup client and returns false.
bool passToRunningInstance();

// Right after the main window exists: creates the block and the event and
// starts the listener that sends MSG_INSTANCE_SIGNAL to the main window.
void createControlChannel();
// Stops the listener and closes the channel (at program end).
void closeControlChannel();
bool controlChannelExists();

// What another instance asks of the running one: an update (no switch),
// the settings ("/setup"), the end ("/quit"), to apply the settings a
// setup client saved ("/config"), or a rollback ("/rollback").
enum class InstanceCommand { update, setup, quit, applySettings, rollBack };

// On the window thread: reads and clears the command another instance wrote.
InstanceCommand readInstanceCommand();

// A setup client after its settings were saved: asks the service to apply
// them.
void sendConfigCommand();

// The longest command text written into the block, without its terminator.
constexpr int commandTextLimit = 1019;
