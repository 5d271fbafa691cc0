// Platform file: the Windows HID API.
#include "core/link/transports/WinHidTransport.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h. MinGW's HID headers lack the C++ guards of the others.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/link/PresenceTracker.h"
#include "core/link/transports/WinHidOpen.h"

namespace servoprog::link {
namespace {

using winhid::Handle;
using winhid::heldElsewhere;
using winhid::openExclusive;
using winhid::openForQueries;

// Two passes: the first call, with length -1, returns the size including the terminating zero, and
// the second fills the buffer. A size of 0 means the conversion failed and 1 means only the
// terminator, so both give an empty string.
std::string utf8(const wchar_t* text) {
    if (text == nullptr || *text == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

// Collects the device path of each present HID interface. Interfaces whose detail cannot be read
// are skipped; enumeration stops at the first index the API rejects.
std::vector<std::wstring> interfacePaths() {
    std::vector<std::wstring> paths;
    GUID hidClass;
    HidD_GetHidGuid(&hidClass);
    HDEVINFO set = SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &data)) break;  // ERROR_NO_MORE_ITEMS
        DWORD size = 0;
        // Called with no buffer only to learn the size the detail needs.
        SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
        // A reported size below the fixed struct means there is no usable detail, so the interface
        // is skipped.
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        // Backed by 64-bit words so the detail struct is suitably aligned; the size is rounded up,
        // e.g. 90 bytes gives 12 words.
        std::vector<std::uint64_t> storage((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        // cbSize must be the fixed struct size, not the whole buffer size, or the call fails.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) paths.emplace_back(detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// Uses a no-access handle, so it works even for interfaces another program holds. Returns nullopt
// only when the open or the attribute query fails. Product or serial strings that cannot be read
// come back empty, and the UTF-8 path becomes the key.
std::optional<DeviceInfo> describe(const std::wstring& path) {
    const Handle h = openForQueries(path);
    if (!h.valid()) return std::nullopt;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(h.get(), &attributes)) return std::nullopt;
    // USB string descriptors hold at most 126 characters.
    wchar_t product[128] = {};
    // The size is in bytes and leaves room for one wide character, so the last element stays zero
    // even when the string fills the rest.
    if (!HidD_GetProductString(h.get(), product, sizeof product - sizeof(wchar_t))) product[0] = 0;
    wchar_t serial[128] = {};
    if (!HidD_GetSerialNumberString(h.get(), serial, sizeof serial - sizeof(wchar_t))) serial[0] = 0;
    return DeviceInfo{utf8(path.c_str()), attributes.VendorID, attributes.ProductID, utf8(product), utf8(serial)};
}

class WinHidDevice final : public HidDevice {
public:
    // The event is manual-reset and starts unsignalled. It is shared by every transfer, so each
    // transfer resets it first.
    WinHidDevice(Handle handle, DeviceInfo info, unsigned timeoutMs)
        : handle_(std::move(handle)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          info_(std::move(info)),
          timeoutMs_(timeoutMs) {
        // The driver wants buffers of exactly the report lengths (report ID included).
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        // When the preparsed data or caps are not available, both lengths stay at kReportSize.
        // Caps reporting 0 make later reads or writes fail.
        if (HidD_GetPreparsedData(handle_.get(), &preparsed)) {
            HIDP_CAPS caps{};
            if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
                inputLength_ = caps.InputReportByteLength;
                outputLength_ = caps.OutputReportByteLength;
            }
            HidD_FreePreparsedData(preparsed);
        }
    }

    // pending_ counts writes whose reply has not yet been read. The queue is flushed only when
    // none is outstanding, so a reply still expected is not thrown away.
    bool writeReport(const Report& report) override {
        if (outputLength_ == 0 || !event_.valid()) return false;
        // The driver queues input reports nobody read. After a reply that came
        // too late, drop it, or every later reply would be one behind.
        if (pending_ == 0) HidD_FlushQueue(handle_.get());
        // Zero-padded to the driver's output length; a longer report is cut to that length.
        std::vector<std::uint8_t> buffer(outputLength_, 0);
        std::copy_n(report.begin(), std::min<std::size_t>(report.size(), buffer.size()), buffer.begin());
        DWORD written = 0;
        if (!transfer(true, buffer, written)) return false;
        // Counted only when the write went through, so a failed write expects no reply.
        ++pending_;
        return true;
    }

    // The decrement comes first: even a failed or timed-out read ends the wait for that reply. Any
    // late arrival then sits in the queue until the next write flushes it.
    bool readReport(Report& report) override {
        if (pending_ > 0) --pending_;
        if (inputLength_ == 0 || !event_.valid()) return false;
        std::vector<std::uint8_t> buffer(inputLength_, 0);
        DWORD read = 0;
        if (!transfer(false, buffer, read) || read == 0) return false;
        // Cleared first so bytes beyond `read` are zero, not left over from the caller's report.
        report.fill(0);
        std::copy_n(buffer.begin(), std::min<std::size_t>(read, report.size()), report.begin());
        return true;
    }

    const DeviceInfo& info() const override { return info_; }

private:
    // One overlapped ReadFile or WriteFile, waited for at most timeoutMs_. On
    // timeout the request is cancelled, and the buffer is ours again only once
    // the cancel has landed.
    bool transfer(bool write, std::vector<std::uint8_t>& buffer, DWORD& done) {
        // The OVERLAPPED lives on this stack frame. That is safe only because the function never
        // returns while the request is still in flight.
        OVERLAPPED overlapped{};
        overlapped.hEvent = event_.get();
        // The event is manual-reset and may still be signalled from the previous transfer. Without
        // the reset, the wait would return at once.
        ResetEvent(event_.get());
        const auto size = static_cast<DWORD>(buffer.size());
        const BOOL started = write ? WriteFile(handle_.get(), buffer.data(), size, nullptr, &overlapped)
                                   : ReadFile(handle_.get(), buffer.data(), size, nullptr, &overlapped);
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;  // e.g. ERROR_DEVICE_NOT_CONNECTED
        // Any result other than signalled, whether timeout or failure, cancels this one request
        // only.
        if (WaitForSingleObject(event_.get(), timeoutMs_) != WAIT_OBJECT_0) CancelIoEx(handle_.get(), &overlapped);
        // Waits for the cancel if there was one; a transfer that finished just
        // before it still counts.
        return GetOverlappedResult(handle_.get(), &overlapped, &done, TRUE) != 0;
    }

    // Opened exclusively and overlapped by checkOut.
    Handle handle_;
    Handle event_;
    DeviceInfo info_;
    unsigned timeoutMs_;
    std::size_t inputLength_ = kReportSize;
    std::size_t outputLength_ = kReportSize;
    // Writes awaiting their reply.
    unsigned pending_ = 0;
};

// An enumerated interface: the path to open it and its cached description.
struct Present {
    std::wstring path;
    DeviceInfo info;
};

// Owns every device it hands out. The raw pointers it returns stay valid until release() or
// destruction, and devices are tracked by key so one interface is never opened twice.
class WinHidController final : public DeviceController {
public:
    explicit WinHidController(unsigned timeoutMs) : timeoutMs_(timeoutMs) {}

    // Each call re-enumerates the interfaces. Presence changes are reported through the listener,
    // removals first, then arrivals.
    void pump() override {
        const auto now = enumerate();
        std::vector<DeviceInfo> present;
        for (const auto& p : now) present.push_back(p.info);
        const auto changes = presence_.update(present, [&](const DeviceInfo& d) {
            // A device this program holds is not probed. Its own exclusive handle would make the
            // probe fail with a sharing violation and report it as held elsewhere.
            if (isCheckedOut(d.key)) return false;
            const auto it = std::find_if(now.begin(), now.end(), [&](const Present& p) { return p.info.key == d.key; });
            return it != now.end() && heldElsewhere(it->path);
        });
        // Forgets refusals for devices no longer present, so unplugging the adapter clears the
        // access-denied message.
        std::erase_if(denied_, [&](const std::string& key) {
            return std::none_of(present.begin(), present.end(), [&](const DeviceInfo& d) { return d.key == key; });
        });

        // Changes are computed and the tracker updated even with no listener, so none are replayed
        // later.
        if (listener() == nullptr) return;
        for (const auto& d : changes.gone) listener()->deviceUnplugged(d);
        for (const auto& d : changes.arrived) listener()->deviceArrived(d);
    }

    // Tries each free matching interface in enumeration order. A failed open moves on to the next
    // one instead of giving up.
    HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        for (auto& p : enumerate()) {
            if (p.info.vendorId != vendorId || p.info.productId != productId || isCheckedOut(p.info.key)) continue;
            if (HidDevice* device = checkOut(p)) return device;
        }
        return nullptr;
    }

    // Paths are unique, so at most one entry can match. A failed open returns nullptr at once.
    HidDevice* checkOutByKey(const std::string& key) override {
        for (auto& p : enumerate())
            if (p.info.key == key && !isCheckedOut(key)) return checkOut(p);
        return nullptr;
    }

    // Reports each present adapter with its access. Checked-out ones are InUse without probing.
    // For the rest, an exclusive probe that fails with a sharing violation gives InUse and any
    // other failure Denied. A successful probe closes at the end of the if statement.
    std::vector<AdapterSighting> sightAdapters() override {
        std::vector<AdapterSighting> sighted;
        for (auto& p : enumerate()) {
            if (p.info.vendorId != kAdapterVendorId || p.info.productId != kAdapterProductId) continue;
            // Only info is moved out; p.path is still needed for the probe.
            AdapterSighting s{std::move(p.info)};
            if (isCheckedOut(s.info.key)) {
                s.access = AdapterSighting::Access::InUse;
            } else if (const Handle probe = openExclusive(p.path, 0); !probe.valid()) {
                s.access = GetLastError() == ERROR_SHARING_VIOLATION ? AdapterSighting::Access::InUse
                                                                     : AdapterSighting::Access::Denied;
            }
            sighted.push_back(std::move(s));
        }
        // Sorted by key so the list order stays stable between calls whatever the enumeration
        // order.
        std::sort(sighted.begin(), sighted.end(),
                  [](const AdapterSighting& a, const AdapterSighting& b) { return a.info.key < b.info.key; });
        return sighted;
    }

    void release(HidDevice* device) override {
        // Destroying the device closes its handle. A pointer not handed out here changes nothing.
        std::erase_if(checkedOut_, [device](const auto& d) { return d.get() == device; });
    }

    unsigned pumpIntervalMs() const override { return kWinHidPumpMs; }

    // A refused open takes precedence over a device held elsewhere. With several refusals, the
    // smallest key in the set is named. No problem gives an empty string.
    std::string accessProblem() const override {
        if (!denied_.empty())
            return "The adapter at " + *denied_.begin() +
                   " cannot be opened: access denied. Close any other program that uses the adapter, "
                   "then unplug the adapter and plug it in again.";
        return presence_.anyHeldElsewhere() ? kAdapterInUseMessage : std::string();
    }

private:
    // Opens `p` for this program alone; nullptr when another program holds
    // it, it may not be opened, or it went.
    HidDevice* checkOut(Present& p) {
        Handle handle = openExclusive(p.path, FILE_FLAG_OVERLAPPED);
        if (!handle.valid()) {
            const DWORD error = GetLastError();
            // A sharing violation means another program holds the device; the tracker records it
            // so accessProblem() can say so.
            if (error == ERROR_SHARING_VIOLATION) presence_.heldElsewhere(p.info.key);
            if (error == ERROR_ACCESS_DENIED) denied_.insert(p.info.key);
            return nullptr;
        }
        // A successful open clears any earlier refusal for this key.
        denied_.erase(p.info.key);
        // Moves p.info out, so p must not be used afterwards.
        checkedOut_.push_back(std::make_unique<WinHidDevice>(std::move(handle), std::move(p.info), timeoutMs_));
        return checkedOut_.back().get();
    }

    // The interfaces present now. IDs and strings come from the cache when the
    // path was seen before; a device that cannot be asked yet (still starting,
    // or already going) is left out and asked again next time.
    std::vector<Present> enumerate() {
        std::vector<Present> present;
        // Built fresh on each call and then replaces the cache. Paths that disappeared drop out,
        // and a path that comes back later is asked again.
        std::map<std::wstring, DeviceInfo> seen;
        for (auto& path : interfacePaths()) {
            std::optional<DeviceInfo> info;
            // A cached description is reused without opening the device.
            if (const auto cached = described_.find(path); cached != described_.end())
                info = cached->second;
            else
                info = describe(path);
            if (!info) continue;
            // Cached before the choice() filter, so interfaces it rejects are not queried again on
            // the next pump.
            seen.emplace(path, *info);
            if (!choice().admits(*info)) continue;
            present.push_back({std::move(path), std::move(*info)});
        }
        described_ = std::move(seen);
        return present;
    }

    // Linear scan; a controller holds few devices.
    bool isCheckedOut(const std::string& key) const {
        return std::any_of(checkedOut_.begin(), checkedOut_.end(),
                           [&](const auto& d) { return d->info().key == key; });
    }

    unsigned timeoutMs_;
    PresenceTracker presence_;
    std::map<std::wstring, DeviceInfo> described_;
    // Keys stay in the set until a later successful open, or until pump() finds the device gone.
    std::set<std::string> denied_;  // adapters whose last open was refused
    // Owns each checked-out device; release() removes and destroys the entry.
    std::vector<std::unique_ptr<WinHidDevice>> checkedOut_;
};

}  // namespace

std::unique_ptr<DeviceController> makeWinHidController(unsigned timeoutMs) {
    return std::make_unique<WinHidController>(timeoutMs);
}

// Unlike the controller, this uses no cache and no choice() filter, and it opens and queries every
// interface on each call.
std::vector<DeviceInfo> listWinHidDevices() {
    std::vector<DeviceInfo> found;
    for (const auto& path : interfacePaths())
        if (auto info = describe(path)) found.push_back(std::move(*info));
    return found;
}

}  // namespace servoprog::link
