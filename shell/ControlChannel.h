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
    bool closing = false; // set by markControlChannelClosing
};

// What became of this start's command line.
enum class Handover {
    runHere, // no instance runs (or the one that did has ended): run this one
    passed,  // a running instance took it (the process ends with 0)
    failed,  // an instance is ending and did not go in time (ends with 1)
};

// Before the main window exists: hands the command line to a running
// instance and waits until that one has taken it. An instance that is ending
// takes no more commands: the start then waits for it to go and runs itself.
// A "/setup" start beside a service becomes a setup client and runs here.
Handover passToRunningInstance();

// Right after the main window exists: creates the block and the event and
// starts the listener that sends MSG_INSTANCE_SIGNAL to the main window.
void createControlChannel();
// Right after the message loop ends: tells later starts that this instance
// takes no more commands. A command that came too late stays in the block,
// and its start runs itself once this instance has gone.
void markControlChannelClosing();
// Stops the listener and closes the channel (at program end).
void closeControlChannel();
// The channel exists and this instance has not begun to end.
bool controlChannelTakesCommands();

// What another instance asks of the running one: an update (no switch),
// the settings ("/setup"), the end ("/quit"), to apply the settings a
// setup client saved ("/config"), or a rollback ("/rollback").
enum class InstanceCommand { update, setup, quit, applySettings, rollBack };

// On the window thread, when it handles the command: reads and clears the
// command another instance wrote. Until then the text stays in the block, so
// a start whose command was never handled can tell.
InstanceCommand readInstanceCommand();

// A setup client after its settings were saved: asks the service to apply
// them.
void sendConfigCommand();

// The longest command text written into the block, without its terminator.
constexpr int commandTextLimit = 1019;
