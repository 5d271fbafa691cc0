// Platform file (Windows): opening a HID interface, either only to ask for its
// IDs and strings, or to move reports, for this program alone.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <utility>

namespace servoprog::link::winhid {

// Owns one handle and closes it.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// Access 0 asks for no reading or writing: enough for the IDs and strings, and
// granted even for devices another program (or the system) holds exclusively.
Handle openForQueries(const std::wstring& path);

// Reading and writing, with share mode 0: no other handle may read or write
// the device while this one is open, and none is opened while another reads or
// writes it (the open fails with ERROR_SHARING_VIOLATION). Two programs
// reading one adapter would take each other's replies from the driver's queue
// (see link/PresenceTracker.h). `flags` as for CreateFileW, e.g.
// FILE_FLAG_OVERLAPPED.
Handle openExclusive(const std::wstring& path, DWORD flags);

// Another program has the interface open for reading or writing now. Opens and
// closes it at once when it is free.
bool heldElsewhere(const std::wstring& path);

}  // namespace servoprog::link::winhid
