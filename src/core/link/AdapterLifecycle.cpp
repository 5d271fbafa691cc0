/*
 * Takes the adapter from arrival to ready and back again. On arrival it checks out the matching
 * device and reads the adapter's mode over the block exchange. If the check passes, it announces
 * the adapter and starts the poll timer. Unplugging or a failed check-out runs the detach steps
 * instead, which clear servo presence and reset the information labels. The held device pointer in
 * the link state is the shared state: each step tests it, and it is cleared each time the device
 * is released.
 */
#include "link/AdapterLifecycle.h"

#include <array>

#include "link/LinkMessages.h"
#include "link/ServoIdentity.h"

namespace servoprog::link {

namespace {
bool isAdapter(const DeviceInfo& device) {
    return device.vendorId == kAdapterVendorId && device.productId == kAdapterProductId;
}
}  // namespace

ArrivalOutcome AdapterLifecycle::adapterArrived(const DeviceInfo& device) {
    if (!isAdapter(device)) return ArrivalOutcome::NotAdapter;
    // A second adapter arriving while one is held is not used; the held one
    // is checked again instead.
    if (link_.AdapterDevice == nullptr) {
        link_.AdapterDevice = devices_.checkOutById(kAdapterVendorId, kAdapterProductId);
    }
    if (link_.AdapterDevice != nullptr) {
        link_.AdapterAttached = true;
        adapterAttached();
        // Clearing presence makes the next poll tick treat a plugged-in servo as newly arrived and
        // announce it.
        poll_.ServoWasPresent = false;
        poll_.ServoPresent = false;
        // The outcome follows the ready flag, which only a passing check sets.
        return link_.AdapterReady ? ArrivalOutcome::Ready : ArrivalOutcome::CheckFailed;
    }
    link_.AdapterAttached = false;
    adapterDetached();
    view_.stopPollTimer();
    return ArrivalOutcome::Unavailable;
}

void AdapterLifecycle::adapterAttached() {
    // A failed check logs nothing and does not start the poll timer.
    if (!checkAdapter()) {
        link_.AdapterAnnounced = false;
        return;
    }
    link_.AdapterAnnounced = true;
    link_.AdapterReady = true;
    view_.logClear();
    view_.logAppend(msg::kAdapterInfoPrefix + link_.AdapterDevice->productString());
    view_.logAppend(msg::kAdapterPlugIn);
    view_.showConnectionState(true);
    view_.startPollTimer();
}

bool AdapterLifecycle::checkAdapter() {
    std::array<std::uint8_t, kAdapterStateSize> state{};
    if (!exchange_.readBlock(CmdReadAdapter, 0, state.data(), kAdapterStateSize)) return false;
    // The check passes only in servo mode. Any mode other than update fails without an attempt to
    // switch the mode.
    if (state[0] != kAdapterModeUpdate) return state[0] == kAdapterModeServo;

    // Left in update mode (e.g. by an interrupted firmware update): switch it
    // back. The write's outcome does not matter; the re-read decides.
    exchange_.writeBlock(CmdSetAdapterMode, kSetModeServoAddress, state.data(), kAdapterStateSize);
    exchange_.readBlock(CmdReadAdapter, 0, state.data(), kAdapterStateSize);
    if (state[0] != kAdapterModeServo) return false;
    view_.logAppend(msg::kAdapterSwitchedBack);
    return true;
}

void AdapterLifecycle::adapterDetached() {
    link_.AdapterReady = false;
    view_.showConnectionState(false);
    // The removal line is logged only for an adapter whose plug-in was announced.
    if (link_.AdapterAnnounced) view_.logAppend(msg::kAdapterRemove);
    poll_.ServoWasPresent = false;
    poll_.ServoPresent = false;
    poll_.ServoSettingsShown = false;
    resetInfoLabels(view_);
}

void AdapterLifecycle::adapterUnplugged(const DeviceInfo& device) {
    // Devices other than the held one, matched by key, are ignored.
    if (link_.AdapterDevice == nullptr || device.key != link_.AdapterDevice->info().key) return;
    link_.AdapterReady = false;
    view_.stopPollTimer();
    link_.AdapterAttached = false;
    devices_.release(link_.AdapterDevice);
    // Cleared before the detach steps so nothing can reach the released device.
    link_.AdapterDevice = nullptr;
    adapterDetached();
}

// Unlike unplugging, releasing leaves the view untouched and logs nothing.
void AdapterLifecycle::releaseAdapter() {
    if (link_.AdapterDevice == nullptr) return;
    devices_.release(link_.AdapterDevice);
    link_.AdapterDevice = nullptr;
    link_.AdapterAttached = false;
    link_.AdapterReady = false;
}

}  // namespace servoprog::link
