// What the flows share: the view they report through, the devices, the clock
// and the editor, and the state the window holds between two events (the
// adapter, what the poll knows of the servo, the parameter block). The
// Controller owns one; every flow is made from it.
#pragma once

#include "core/flows/PollState.h"
#include "core/link/Clock.h"
#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"
#include "core/link/Transport.h"
#include "core/params/ParameterBlock.h"
#include "core/view/View.h"

namespace servoprog::params {
class EditorModel;
}

namespace servoprog::flows {

struct FlowContext {
    FlowContext(View& view, link::DeviceController& devices, link::Clock& clock, params::EditorModel& editor)
        : view(view), devices(devices), clock(clock), editor(editor) {}
    FlowContext(const FlowContext&) = delete;
    FlowContext& operator=(const FlowContext&) = delete;

    View& view;
    link::DeviceController& devices;
    link::Clock& clock;
    params::EditorModel& editor;

    link::LinkState link;
    PollState poll;
    // The block Open loaded, Save writes and Write sent last.
    params::ParameterBlock parameterBlock{};
    link::ReportExchange exchange{link, clock};
};

}  // namespace servoprog::flows
