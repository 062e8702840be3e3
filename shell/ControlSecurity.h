#pragma once
#include <windows.h>

// Security for the control channel's objects: full control to SYSTEM and to
// the creating account; every other account may only do what a second start
// needs (`everyoneRights`). Holds the descriptor it built.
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

// What a second start needs of the block (map it to read and write) and of the
// event (signal it, and wait on it).
constexpr DWORD blockRightsForEveryone = FILE_MAP_READ | FILE_MAP_WRITE;
constexpr DWORD eventRightsForEveryone = EVENT_MODIFY_STATE | SYNCHRONIZE;
