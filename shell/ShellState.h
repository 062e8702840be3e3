#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// Process-wide values of the Windows program, set during start-up and read by
// the window, the control channel and the service code. They are written
// before the thread that runs the window starts the listener and the update
// thread, and only read after that.
extern bool serviceMode;               // runs as a service, or is a setup client
extern bool interactive;               // 0 as a service: it never shows a window
extern bool setupClient;               // a "/setup" start beside a service
extern std::uint32_t instanceIdentity; // CRC-32 of the configuration folder path
extern char serviceName[257];          // the name from "/$ervice:", else "Zolk"

// The hidden main window as every thread reaches it. The window thread
// publishes it once the window exists and withdraws it before destroying the
// window, after the control-channel listener and the update thread have
// ended. Other threads (the listener, the progress window's, the service
// control handler's) only read it, post to it or send to it. A post is made
// under the lock, so none lands after withdraw() has returned; a send is not
// (it waits for the window thread, which may be waiting for the lock in
// withdraw()): one after the withdrawal goes to no window and is refused.
class MainWindowLink {
  public:
    void publish(HWND window);
    // Returns the window it held, null when none.
    HWND withdraw();
    HWND get() const { return window_.load(); }
    bool post(UINT message, WPARAM wParam, LPARAM lParam) const;
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) const;

  private:
    mutable std::mutex lock_;
    std::atomic<HWND> window_{nullptr};
};
extern MainWindowLink mainWindow;

// The window class name, also the stem of the control channel's object names.
inline constexpr const char* windowClassName = "Zolk";

// True in the service process itself (not in a setup client).
inline bool runningAsService() {
    return serviceMode && !setupClient;
}

// Computes instanceIdentity from the configuration folder (or the executable's).
void computeInstanceIdentity();
// True on the Windows 9x family (no services, no security descriptors).
bool windows9x();
