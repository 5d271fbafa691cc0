/*
 * Follows the programming adapter through plug-in and unplug notifications. adapterArrived takes
 * hold of the device, keeping one that is already held, and marks it attached. checkAndAnnounce
 * then has checkAdapter read the adapter's state block, and only a confirmed servo mode sets
 * adapterReady, announces the adapter and starts the poll timer. adapterUnplugged and
 * releaseAdapter hand the device back to the device controller. adapterDetached clears the ready
 * flag, the poll flags and the info labels, so nothing keeps using a gone adapter.
 */
#include "core/flows/AdapterLifecycle.h"

#include <array>

#include "core/flows/LinkMessages.h"
#include "core/flows/ServoIdentity.h"

namespace servoprog::flows {

using namespace link;

namespace {
bool isAdapter(const DeviceInfo& device) {
    // Vendor and product id are the whole test, so any device reporting this pair is treated as
    // the adapter.
    return device.vendorId == kAdapterVendorId && device.productId == kAdapterProductId;
}
}  // namespace

ArrivalOutcome AdapterLifecycle::adapterArrived(const DeviceInfo& device) {
    if (!isAdapter(device)) return ArrivalOutcome::NotAdapter;
    // A second adapter arriving while one is held is not used; the held one
    // is checked again instead.
    if (link_.adapterDevice == nullptr) {
        link_.adapterDevice = devices_.checkOutById(kAdapterVendorId, kAdapterProductId);
    }
    // This is reached both for a freshly checked-out device and for one already held, so a
    // repeated arrival re-runs the check on the held adapter.
    if (link_.adapterDevice != nullptr) {
        link_.adapterAttached = true;
        checkAndAnnounce();
        poll_.servoWasPresent = false;
        poll_.servoPresent = false;
        // The device stays held even when the check fails; the outcome reads adapterReady as
        // checkAndAnnounce left it.
        return link_.adapterReady ? ArrivalOutcome::Ready : ArrivalOutcome::CheckFailed;
    }
    // The checkout failed: the flow tears down as on an unplug and stops the poll, since there is
    // nothing to poll.
    link_.adapterAttached = false;
    adapterDetached();
    view_.stopPollTimer();
    return ArrivalOutcome::Unavailable;
}

void AdapterLifecycle::checkAndAnnounce() {
    if (!checkAdapter()) {
        // A failed check logs nothing and leaves the poll timer as it was; clearing
        // adapterAnnounced keeps a later detach from logging a removal.
        link_.adapterAnnounced = false;
        return;
    }
    link_.adapterAnnounced = true;
    link_.adapterReady = true;
    // The log is cleared first, so the announcement starts a fresh log.
    view_.logClear();
    view_.logAppend(msg::kAdapterInfoPrefix + link_.adapterDevice->productString());
    view_.logAppend(msg::kAdapterPlugIn);
    view_.showConnectionState(true);
    view_.startPollTimer();
}

bool AdapterLifecycle::checkAdapter() {
    std::array<std::uint8_t, kAdapterStateSize> state{};
    if (!exchange_.readBlock(kCmdReadAdapter, 0, state.data(), kAdapterStateSize)) return false;
    // The first state byte is the mode. Servo mode passes, update mode is switched back below, and
    // any other value fails without a write.
    if (state[0] != kAdapterModeUpdate) return state[0] == kAdapterModeServo;

    // Left in update mode (e.g. by an interrupted firmware update): switch it
    // back. The write's outcome does not matter; the re-read decides.
    exchange_.writeBlock(kCmdSetAdapterMode, kSetModeServoAddress, state.data(), kAdapterStateSize);
    exchange_.readBlock(kCmdReadAdapter, 0, state.data(), kAdapterStateSize);
    if (state[0] != kAdapterModeServo) return false;
    view_.logAppend(msg::kAdapterSwitchedBack);
    return true;
}

void AdapterLifecycle::adapterDetached() {
    link_.adapterReady = false;
    view_.showConnectionState(false);
    // The removal line appears only for an adapter that was announced, so one that failed its
    // check goes away silently.
    if (link_.adapterAnnounced) view_.logAppend(msg::kAdapterRemove);
    poll_.servoWasPresent = false;
    poll_.servoPresent = false;
    poll_.servoSettingsShown = false;
    resetInfoLabels(view_);
}

void AdapterLifecycle::adapterUnplugged(const DeviceInfo& device) {
    // Unplugs of other devices are ignored by comparing device keys, so a second adapter leaving
    // does not tear down the held one.
    if (link_.adapterDevice == nullptr || device.key != link_.adapterDevice->info().key) return;
    link_.adapterReady = false;
    view_.stopPollTimer();
    link_.adapterAttached = false;
    devices_.release(link_.adapterDevice);
    // Cleared before the detach steps so nothing can reach the released device.
    link_.adapterDevice = nullptr;
    adapterDetached();
}

void AdapterLifecycle::releaseAdapter() {
    // With nothing held this does nothing. Unlike adapterUnplugged, it leaves the poll timer, the
    // log and the labels alone.
    if (link_.adapterDevice == nullptr) return;
    devices_.release(link_.adapterDevice);
    link_.adapterDevice = nullptr;
    link_.adapterAttached = false;
    link_.adapterReady = false;
}

}  // namespace servoprog::flows
