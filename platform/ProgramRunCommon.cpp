/*
 * One lock orders stop() and publish(): whichever comes second terminates the program, so a stop
 * between a program's start and its publishing is not lost.
 */
#include "platform/ProgramRun.h"

namespace platform {

void ProgramRunner::stop() {
    std::lock_guard<std::mutex> guard(lock_);
    stopped_ = true;
    if (process_) terminate(process_);
}

bool ProgramRunner::publish(std::intptr_t process) {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopped_) {
        terminate(process);
        return false;
    }
    process_ = process;
    return true;
}

void ProgramRunner::unpublish() {
    std::lock_guard<std::mutex> guard(lock_);
    process_ = 0;
}

} // namespace platform
