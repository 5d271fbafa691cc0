// The 300 ms presence poll: asks the adapter whether a servo is plugged in
// and which one, switches the parameter page, and announces plug-in (reading
// the servo's block once) and removal.
#pragma once

#include <cstdint>

#include "core/link/Clock.h"
#include "core/flows/FlowContext.h"
#include "core/flows/PollState.h"
#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"
#include "core/params/ServoModel.h"
#include "core/view/View.h"

namespace servoprog::flows {

// Hands a freshly read parameter block to the editor of the servo's model.
class BlockHandOff {
public:
    virtual ~BlockHandOff() = default;
    virtual void showBlock(params::ServoModel model, const params::ParameterBlock& block) = 0;
};

// What one tick found.
enum class PollOutcome {
    AdapterNotReady,  // no ready adapter: nothing was sent
    NoAnswer,         // the identity exchange failed; pollBusy stays set
    NoServo,          // no servo the tool knows is plugged in (nor was one)
    ServoRemoved,     // the servo went away since the last tick
    ServoPluggedIn,   // a servo arrived and its block was read and shown
    PlugInReadFailed, // a servo arrived but its block could not be read
    ServoPresent,     // the same servo is still there
};

class ServoPoll {
public:
    ServoPoll(FlowContext& c, BlockHandOff& handOff)
        : link_(c.link), poll_(c.poll), exchange_(c.exchange), clock_(c.clock), view_(c.view), handOff_(handOff) {}

    PollOutcome pollTick();

private:
    bool announcePlugIn(const link::Report& reply);

    link::LinkState& link_;
    PollState& poll_;
    link::ReportExchange& exchange_;
    link::Clock& clock_;
    View& view_;
    BlockHandOff& handOff_;
};

}  // namespace servoprog::flows
