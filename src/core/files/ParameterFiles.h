// The Open and Save commands: moving a parameter set between the editor and
// a *.svo file. Neither talks to the adapter; the servo model current at the
// moment picks the codec.
#pragma once

#include <array>
#include <cstdint>

#include "link/LinkState.h"
#include "view/View.h"

namespace servoprog::params {
class EditorModel;
}

namespace servoprog::files {

inline constexpr const char* kAppTitle = "Program Software";

class ParameterFiles {
public:
    ParameterFiles(const link::PollState& poll, View& view, params::EditorModel& editor,
                   std::array<std::uint8_t, 95>& parameterBlock)
        : poll_(poll), view_(view), editor_(editor), block_(parameterBlock) {}

    void imgOpenClick();
    void imgSaveClick();

private:
    const link::PollState& poll_;
    View& view_;
    params::EditorModel& editor_;
    std::array<std::uint8_t, 95>& block_;
};

}  // namespace servoprog::files
