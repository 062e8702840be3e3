#pragma once

// The Windows service: installing, removing and running the program as one.
// runAsService is called once, on the process's first thread, which then
// belongs to the service dispatcher (see Service.cpp for how its threads
// meet).

// Installs the service `name`, without desktop interaction (and starts it
// when `start`); true when the service manager could be opened.
bool installService(const char* name, const char* description, bool start);
// Stops and deletes the service `name`; true when it was deleted.
bool removeService(const char* name);
// Hands the process to the service dispatcher as the service of `name`. True
// when the dispatcher accepted (it returns once the service has stopped);
// false when the process was not started by the service manager.
bool runAsService(const char* name);
