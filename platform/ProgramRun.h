#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

// Starts programs one at a time and waits for each; another thread may stop
// the runner, which ends the program being waited for at once.
class ProgramRunner {
  public:
    ProgramRunner() = default;
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Starts the program at `path` with `parameters` (one text, split as a
    // Windows command line is) in `workFolder`, shown or hidden, and waits until
    // it ends or `limitSeconds` have passed (0: no limit); a program still
    // running then is terminated. False when it was not started, or a stop
    // came before it could be waited for (it is then terminated).
    bool run(const char* path, const char* parameters, const char* workFolder, bool visible,
             std::uint32_t limitSeconds);
    // Any thread: sets the stop flag and terminates the program being waited for.
    void stop();
    // Clears the stop flag.
    void reset() { stopped_ = false; }
    bool stopped() const { return stopped_; }

  private:
    // Publishes a started program for stop(); false (and the program ended)
    // when a stop came first.
    bool publish(std::intptr_t process);
    void unpublish();
    static void terminate(std::intptr_t process);

    std::mutex lock_;
    std::intptr_t process_ = 0; // the program being waited for (a handle or a process id), or 0
    std::atomic<bool> stopped_{false};
};

} // namespace platform
