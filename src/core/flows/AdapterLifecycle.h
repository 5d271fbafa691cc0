// Noticing the programming adapter: taking hold of it when it arrives,
// checking (and if need be switching) its mode, announcing it and starting
// the servo poll; tearing all of that down when it goes.
#pragma once

#include "core/flows/FlowContext.h"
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
    explicit AdapterLifecycle(FlowContext& c)
        : link_(c.link), poll_(c.poll), exchange_(c.exchange), devices_(c.devices), view_(c.view) {}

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
