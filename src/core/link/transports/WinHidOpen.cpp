// Platform file: the Windows HID API.
#include "core/link/transports/WinHidOpen.h"

namespace servoprog::link::winhid {

// Access 0 with full sharing: the open succeeds alongside any other handle, even an exclusive one.
Handle openForQueries(const std::wstring& path) {
    return Handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Share mode 0 is what makes this handle exclusive.
Handle openExclusive(const std::wstring& path, DWORD flags) {
    return Handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr));
}

// Only a sharing violation counts as held; any other failed open yields false. The probe closes
// when it leaves scope.
bool heldElsewhere(const std::wstring& path) {
    const Handle probe = openExclusive(path, 0);
    return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace servoprog::link::winhid
