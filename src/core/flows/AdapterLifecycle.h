// Noticing the programming adapter: taking hold of it when it arrives,
// checking (and if need be switching) its mode, announcing it and starting
// the servo poll; tearing all of that down when it goes.
#pragma once

#include "core/flows/PollState.h"
#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"
#include "core/link/Transport.h"
#include "core/view/View.h"

namespace servoprog::flows {

// What an arrival notification came to.
enum class ArrivalOutcome {
    NotAdapter,   // some other device: ignored
    Unavailable,  // the adapter is listed but could not be taken (in use, no permission, gone)
    CheckFailed,  // held, but it answered with a mode the tool does not use, or not at all
    Ready,        // held, checked and announced; the poll runs
};

class AdapterLifecycle {
public:
    AdapterLifecycle(link::LinkState& link, PollState& poll, link::ReportExchange& exchange,
                     link::DeviceController& devices, View& view)
        : link_(link), poll_(poll), exchange_(exchange), devices_(devices), view_(view) {}

    ArrivalOutcome adapterArrived(const link::DeviceInfo& device);
    void adapterUnplugged(const link::DeviceInfo& device);
    // Releases a held adapter without sending anything (window destruction).
    void releaseAdapter();

    void checkAndAnnounce();
    void adapterDetached();
    bool checkAdapter();

private:
    link::LinkState& link_;
    PollState& poll_;
    link::ReportExchange& exchange_;
    link::DeviceController& devices_;
    View& view_;
};

}  // namespace servoprog::flows
