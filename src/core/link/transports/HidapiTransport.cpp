#include "core/link/transports/HidapiTransport.h"

#include <hidapi.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/link/PresenceTracker.h"
#include "core/link/transports/ExclusiveNodeLock.h"

namespace servoprog::link {
namespace {

constexpr unsigned kEnumerateIntervalMs = 200;
constexpr int kMaxStaleReports = 256;  // bound on draining, in case a device floods us

std::string utf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string permissionText(const std::string& path) {
    return "The adapter at " + path +
           " cannot be opened: permission denied. Install the udev rule for the adapter "
           "(/etc/udev/rules.d/60-servoprog.rules: SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"0471\", "
           "ATTRS{idProduct}==\"13aa\", TAG+=\"uaccess\"), then unplug the adapter and plug it in again.";
}

bool mayOpen(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

// hidapi's library-wide calls (hid_init, hid_exit, hid_enumerate, hid_open_path)
// share state and are not safe from several threads at once; a station per
// adapter runs one controller per thread. They all go through this lock, and
// the library is started with the first controller and ended with the last.
std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}
unsigned libraryUsers = 0;  // guarded by libraryLock()

void startLibrary() {
    const std::lock_guard<std::mutex> hold(libraryLock());
    if (libraryUsers == 0 && hid_init() != 0) throw std::runtime_error("the HID library (hidapi) could not be started");
    ++libraryUsers;
}

void endLibrary() {
    const std::lock_guard<std::mutex> hold(libraryLock());
    if (--libraryUsers == 0) hid_exit();
}

// The adapter is held for this program alone while it is checked out (see
// PresenceTracker for why). hidapi's hidraw backend keeps its descriptor to
// itself, so the lock is taken on a descriptor of our own on the same node,
// before hidapi opens it, and kept as long as hidapi's handle. Doing the I/O on
// the locked descriptor instead would mean doing without hidapi on Linux; the
// extra descriptor costs little: it gets its copy of each input report too,
// which nobody reads, and hidraw keeps at most 64 of those before it drops the
// oldest.
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(std::unique_ptr<ExclusiveNodeLock> lock, hid_device* handle, DeviceInfo info, unsigned timeoutMs)
        : lock_(std::move(lock)), handle_(handle), info_(std::move(info)), timeoutMs_(timeoutMs) {}
    ~HidapiDevice() override {
        const std::lock_guard<std::mutex> hold(libraryLock());
        hid_close(handle_);  // before the node lock goes
    }

    bool writeReport(const Report& report) override {
        // hidraw keeps input reports nobody read. After a reply that came
        // too late, drop it, or every later reply would be one behind.
        if (pending_ == 0) drainStale();
        if (hid_write(handle_, report.data(), report.size()) < 0) return false;
        ++pending_;
        return true;
    }

    bool readReport(Report& report) override {
        if (pending_ > 0) --pending_;
        std::uint8_t buffer[kReportSize];
        const int n = hid_read_timeout(handle_, buffer, sizeof buffer, static_cast<int>(timeoutMs_));
        if (n <= 0) return false;  // 0: timeout; -1: error, e.g. the adapter went away
        report.fill(0);
        std::copy_n(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kReportSize), report.begin());
        return true;
    }

    const DeviceInfo& info() const override { return info_; }

private:
    void drainStale() {
        std::uint8_t buffer[kReportSize];
        for (int i = 0; i < kMaxStaleReports && hid_read_timeout(handle_, buffer, sizeof buffer, 0) > 0; ++i) {
        }
    }

    std::unique_ptr<ExclusiveNodeLock> lock_;
    hid_device* handle_;
    DeviceInfo info_;
    unsigned timeoutMs_;
    unsigned pending_ = 0;
};

class HidapiController final : public DeviceController {
public:
    explicit HidapiController(unsigned timeoutMs) : timeoutMs_(timeoutMs) { startLibrary(); }
    ~HidapiController() override {
        checkedOut_.clear();
        endLibrary();
    }

    void pump() override {
        const auto present = enumerate();
        const auto changes = presence_.update(present, [this](const DeviceInfo& d) {
            return !isCheckedOut(d.key) && ExclusiveNodeLock(d.key).outcome() == ExclusiveNodeLock::Outcome::InUse;
        });

        permissionProblem_.clear();
        for (const auto& d : present)
            if (!isCheckedOut(d.key) && !mayOpen(d.key)) permissionProblem_ = permissionText(d.key);

        if (listener() == nullptr) return;
        for (const auto& d : changes.gone) listener()->deviceUnplugged(d);
        for (const auto& d : changes.arrived) listener()->deviceArrived(d);
    }

    HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        for (const auto& d : enumerate()) {
            if (d.vendorId != vendorId || d.productId != productId || isCheckedOut(d.key)) continue;
            if (HidDevice* device = checkOut(d)) return device;
        }
        return nullptr;
    }

    HidDevice* checkOutByKey(const std::string& key) override {
        for (const auto& d : enumerate())
            if (d.key == key && !isCheckedOut(d.key)) return checkOut(d);
        return nullptr;
    }

    std::vector<AdapterSighting> sightAdapters() override {
        std::vector<AdapterSighting> sighted;
        for (auto& d : enumerate()) {
            AdapterSighting s{std::move(d)};
            if (isCheckedOut(s.info.key)) {
                s.access = AdapterSighting::Access::InUse;
            } else {
                const ExclusiveNodeLock probe(s.info.key);
                if (probe.outcome() == ExclusiveNodeLock::Outcome::InUse) s.access = AdapterSighting::Access::InUse;
                if (probe.outcome() == ExclusiveNodeLock::Outcome::NotOpened) s.access = AdapterSighting::Access::Denied;
            }
            sighted.push_back(std::move(s));
        }
        std::sort(sighted.begin(), sighted.end(),
                  [](const AdapterSighting& a, const AdapterSighting& b) { return a.info.key < b.info.key; });
        return sighted;
    }

    void release(HidDevice* device) override {
        std::erase_if(checkedOut_, [device](const auto& d) { return d.get() == device; });
    }

    unsigned pumpIntervalMs() const override { return kEnumerateIntervalMs; }
    std::string accessProblem() const override {
        if (!permissionProblem_.empty()) return permissionProblem_;
        return presence_.anyHeldElsewhere() ? kAdapterInUseMessage : std::string();
    }

private:
    // Takes `d` for this program alone; nullptr when another program holds it,
    // it may not be opened, or it went.
    HidDevice* checkOut(const DeviceInfo& d) {
        auto lock = std::make_unique<ExclusiveNodeLock>(d.key);
        if (lock->outcome() == ExclusiveNodeLock::Outcome::InUse) {
            presence_.heldElsewhere(d.key);
            return nullptr;
        }
        if (lock->outcome() == ExclusiveNodeLock::Outcome::NotOpened) {
            if (lock->permissionDenied() || !mayOpen(d.key)) permissionProblem_ = permissionText(d.key);
            return nullptr;
        }
        hid_device* handle = nullptr;
        bool denied = false;
        {
            const std::lock_guard<std::mutex> hold(libraryLock());
            errno = 0;
            handle = hid_open_path(d.key.c_str());
            denied = errno == EACCES || errno == EPERM;
        }
        if (handle == nullptr) {
            if (denied || !mayOpen(d.key)) permissionProblem_ = permissionText(d.key);
            return nullptr;
        }
        checkedOut_.push_back(std::make_unique<HidapiDevice>(std::move(lock), handle, d, timeoutMs_));
        return checkedOut_.back().get();
    }

    // The adapters on the bus that the choice admits.
    std::vector<DeviceInfo> enumerate() const {
        std::vector<DeviceInfo> found;
        const std::lock_guard<std::mutex> hold(libraryLock());
        hid_device_info* list = hid_enumerate(kAdapterVendorId, kAdapterProductId);
        for (auto* d = list; d != nullptr; d = d->next) {
            if (d->path == nullptr) continue;
            DeviceInfo info{d->path, d->vendor_id, d->product_id, utf8(d->product_string), utf8(d->serial_number)};
            if (!choice().admits(info)) continue;
            // One adapter may show several interfaces with the same path; keep one.
            if (std::none_of(found.begin(), found.end(), [&](const DeviceInfo& f) { return f.key == info.key; }))
                found.push_back(std::move(info));
        }
        hid_free_enumeration(list);
        return found;
    }

    bool isCheckedOut(const std::string& key) const {
        return std::any_of(checkedOut_.begin(), checkedOut_.end(),
                           [&](const auto& d) { return d->info().key == key; });
    }

    unsigned timeoutMs_;
    PresenceTracker presence_;
    std::vector<std::unique_ptr<HidapiDevice>> checkedOut_;
    std::string permissionProblem_;
};

}  // namespace

std::unique_ptr<DeviceController> makeHidapiController(unsigned timeoutMs) {
    return std::make_unique<HidapiController>(timeoutMs);
}

}  // namespace servoprog::link
