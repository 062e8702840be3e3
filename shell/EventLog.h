#pragma once

// The service's entries in the Windows Application event log, under an event
// source named as the service. The source's message file is zolk.exe itself,
// whose message table (resources/events.mc) has one message, 1, that is the
// text passed (so the Event Viewer shows it clean).

// Registers `source` under the Application log's key
// HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\SOURCE (its
// EventMessageFile is this program; TypesSupported error, warning and
// information). True when the key was written.
bool registerEventSource(const char* source);
// Removes the registration; true when it is gone (or was never there).
bool removeEventSource(const char* source);
// Writes `text` (the program's ANSI text) as a warning of `source`; true when
// the log took it.
bool reportWarningEvent(const char* source, const char* text);
