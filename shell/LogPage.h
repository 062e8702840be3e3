#pragma once

// The log page of the settings sheet ("Журнал") while it exists: the log
// writer mirrors its lines into the page's list, and the clear button is grey
// while a cycle runs.
//
// Threads: both may be called from any thread. They never send to the page:
// the change is queued or posted and the page's own thread applies it, so a
// thread that logs never waits for the window thread (which may itself wait
// for the log while it stops a cycle).

// 1 when a cycle starts, 0 when it has ended (on the window thread, which
// starts the cycles and hears of their end, so the button follows whether
// one runs, its delay before the update included).
void setLogPageBusy(bool busy);

// The sheet is closing: the page's list stops following the log.
void closeLogPage();
