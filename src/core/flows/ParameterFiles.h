// The Open and Save commands: moving a parameter set between the editor and
// a *.svo file, or from a settings document (*.json) into the editor. Neither
// talks to the adapter; the servo model current at the moment picks the codec.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/files/SettingsDocument.h"
#include "core/files/SvoFile.h"
#include "core/flows/FlowContext.h"
#include "core/flows/PollState.h"
#include "core/link/LinkState.h"
#include "core/view/View.h"

namespace servoprog::params {
class EditorModel;
}

namespace servoprog::flows {


// How an Open ended. Every end but Opened leaves the block and the editor as
// they were; the failures have shown their error box.
enum class OpenOutcome {
    Opened,
    AlreadyHeld,        // a settings document whose every value the editor holds: nothing changed
    Cancelled,          // the user closed the dialog
    CannotOpen,         // missing, or not readable
    NotAParameterFile,  // not a regular file of exactly 95 bytes, or not a settings document
    DoesNotFit,         // a settings document of another model, or with a value the editor refuses
};

// Whether the editor now holds the file's settings.
constexpr bool holdsFileSettings(OpenOutcome outcome) {
    return outcome == OpenOutcome::Opened || outcome == OpenOutcome::AlreadyHeld;
}

// How a Save ended. Every end but Saved leaves the file that was there as it
// was; the failures have shown their error box.
enum class SaveOutcome {
    Saved,
    Cancelled,     // the user closed the dialog
    Refused,       // the target is not to be replaced (see FileReplacement.h); nothing was encoded
    CannotCreate,  // the folder takes no new file; nothing was encoded
    CannotWrite,   // writing or replacing failed
};

// The error box texts, with the path as the user chose it, made absolute.
std::string openErrorText(const files::SvoRead& read, const std::string& chosen);
std::string openErrorText(const files::DocumentRead& read, const std::string& chosen);
std::string saveErrorText(files::ReplaceResult result, const files::FileReplacement& replacement, const std::string& chosen);

class ParameterFiles {
public:
    explicit ParameterFiles(FlowContext& c)
        : poll_(c.poll), view_(c.view), editor_(c.editor), block_(c.parameterBlock) {}

    OpenOutcome openSettingsFile();
    SaveOutcome saveSettingsFile();

private:
    OpenOutcome openSettingsDocument(const std::string& chosen);

    const PollState& poll_;
    View& view_;
    params::EditorModel& editor_;
    params::ParameterBlock& block_;
};

}  // namespace servoprog::flows
