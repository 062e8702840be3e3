#pragma once
#include "update/cycle/CycleEvents.h"

class FileStateCache;
class OriginWaits;
class UpdateLog;
class UpdateMethods;
namespace platform {
class ProgramRunner;
}

// What a cycle needs from the engine that runs it (UpdateEngine). Called on
// the update thread only.
class CycleOwner {
  public:
    virtual CycleEvents& events() = 0;
    virtual UpdateMethods& methods() = 0;
    // The log the cycle writes, with the switches the cycle sets.
    virtual UpdateLog& log() = 0;
    // The runner of the program list's programs, which a stop ends.
    virtual platform::ProgramRunner& programRunner() = 0;
    // Stores the state and sends it to the front end.
    virtual void setTrayState(TrayState state) = 0;
    // The delay of the retry announced now, in seconds.
    virtual int takeRetryDelay(bool startup) = 0;
    // The waits servers asked for, kept from one cycle to the next.
    virtual OriginWaits& originWaits() = 0;
    // The file-state cache a cycle opens and the next may find opened ahead.
    virtual FileStateCache& fileStates() = 0;

  protected:
    ~CycleOwner() = default;
};
