// The three servo commands of the command column: Read, Write and Default.
// Each runs to its end and reports its outcome as one status-log line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/link/Clock.h"
#include "core/flows/FlowContext.h"
#include "core/flows/PollState.h"
#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"
#include "core/params/ParameterBlock.h"
#include "core/view/View.h"

namespace servoprog::params {
class EditorModel;
}

namespace servoprog::flows {

// What each command came to; its status-log line says the same to the user.
enum class ReadOutcome {
    Ok,           // the settings are in the editor ("Success read parameter!")
    NotReady,     // no ready adapter, or the last poll got no answer (Error 01)
    NoServo,      // no servo the command knows answered (Error 02)
    Failed,       // the block could not be read (Error 03)
    NotDecoded,   // a 760: its block was read but this tool does not decode it; no line
};
enum class WriteOutcome {
    Ok,          // "Success write parameter!"
    NotReady,    // no ready adapter, no known servo, or the last poll got no answer (Error 05)
    ReadFailed,  // the servo's block could not be read first; nothing written (Error 04)
    Failed,      // the write was not acknowledged (Error 06)
};
enum class DefaultOutcome {
    Ok,            // "Success to default!"
    NotReady,      // no ready adapter, or the last poll got no answer; nothing sent, no line
    NotAvailable,  // this servo does not know the Default command; nothing sent, no line
    Failed,        // "Error! Can't set default!"
};

class ServoCommands {
public:
    explicit ServoCommands(FlowContext& c)
        : link_(c.link), poll_(c.poll), exchange_(c.exchange), clock_(c.clock), view_(c.view), editor_(c.editor),
          block_(c.parameterBlock) {}

    ReadOutcome readSettings();
    WriteOutcome writeSettings();
    DefaultOutcome restoreDefaults();

    // The block the last successful Read got from the servo.
    const params::ParameterBlock& lastReadBlock() const { return lastRead_; }

    // Reads the servo's block back and compares it with what the last Write
    // sent (ParameterBlock). Not a window command: servoctl's --verify and the
    // programming station use it.
    struct Verification {
        bool readBack = false;     // the block could be read
        int firstDifference = -1;  // offset of the first byte that differs, -1 if none
        std::uint8_t stored = 0;   // that byte as the servo holds it
        std::uint8_t written = 0;  // and as it was written
        params::ParameterBlock writtenBlock{};  // the whole block written
        params::ParameterBlock storedBlock{};   // and as it read back
        bool ok() const { return readBack && firstDifference < 0; }
        // What went wrong, for a line: "byte 4 reads back 0x79, 0x78 was
        // written", "cannot read the block back"; empty when ok.
        std::string problem() const;
    };
    Verification verifyWrite();

private:
    link::LinkState& link_;
    PollState& poll_;
    link::ReportExchange& exchange_;
    link::Clock& clock_;
    View& view_;
    params::EditorModel& editor_;
    params::ParameterBlock& block_;
    params::ParameterBlock lastRead_{};
};

}  // namespace servoprog::flows
