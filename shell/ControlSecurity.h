#pragma once
#include <windows.h>

// A protected access list: full control to SYSTEM and to the creating account;
// every other account gets `everyoneRights` and nothing more. For the control
// channel's objects and the private copy of Zolk.upd (shell/UpdateCopy.h).
// Holds the descriptor it built.
class ControlSecurity {
  public:
    explicit ControlSecurity(DWORD everyoneRights);
    ~ControlSecurity();
    ControlSecurity(const ControlSecurity&) = delete;
    ControlSecurity& operator=(const ControlSecurity&) = delete;
    // The attributes to create an object with; null on Windows 9x or when the
    // descriptor could not be built (the object then gets the default security).
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// What a second start of another account needs: map the block to read the
// running instance's kind and write its command (a view that can be written
// needs both rights), and set the event. Nobody else may wait on the event:
// a waiter would take the running instance's signals.
constexpr DWORD blockRightsForEveryone = FILE_MAP_READ | FILE_MAP_WRITE;
constexpr DWORD eventRightsForEveryone = EVENT_MODIFY_STATE;
