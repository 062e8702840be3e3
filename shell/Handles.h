/*
 * Wraps three kinds of Windows resource so that leaving a scope releases them; null stands for
 * nothing held, and the destructors then do nothing. An OwnedHandle can pass its handle on by a
 * move, while the other two stay with the object that was built.
 */
#pragma once
#include <windows.h>

// Owners of kernel handles and mapped views; each closes what it holds.

class OwnedHandle {
  public:
    OwnedHandle() = default;
    // INVALID_HANDLE_VALUE, which CreateFile returns on failure, becomes null, so the bool test
    // covers both failure values.
    explicit OwnedHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    void reset(HANDLE handle = nullptr) {
        if (handle_) CloseHandle(handle_);
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HANDLE handle_ = nullptr;
};

class MappedView {
  public:
    // A zero size maps from offset 0 to the end of the mapping; a null mapping gives a null view.
    MappedView(HANDLE mapping, DWORD access)
        : view_(mapping ? MapViewOfFile(mapping, access, 0, 0, 0) : nullptr) {}
    ~MappedView() {
        if (view_) UnmapViewOfFile(view_);
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    void* get() const { return view_; }
    explicit operator bool() const { return view_ != nullptr; }

  private:
    void* view_;
};

class ServiceHandle {
  public:
    explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ServiceHandle() {
        // Service manager and service handles need CloseServiceHandle; CloseHandle is not for
        // them.
        if (handle_) CloseServiceHandle(handle_);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    SC_HANDLE handle_;
};
