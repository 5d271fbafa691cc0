// The window as the command flows see it.
//
// Every flow (adapter arrival and unplug, the poll tick, Read, Write, Default,
// Open, Save, the firmware update) is written once in the core against this
// interface. The Qt window implements it with real widgets, servoctl with
// stderr/stdout and terminal prompts, and the tests with a recorder.
//
// Editor controls are not here: they live in params::EditorModel, which the
// window mirrors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace servoprog {

// The window's title, also the title of its message boxes.
inline constexpr const char* kApplicationTitle = "Program Software";

// The six servo-information labels (three per parameter page).
enum class InfoLabel {
    StdName,
    StdManuf,
    StdFirm,
    CompactName,
    CompactManuf,
    CompactFirm,
};

// The parameter page the window shows.
enum class ParameterPage {
    Standard,  // model 850 and unrecognised servos
    Compact,   // model 855
};

// Filter choices of the shared open-file dialog (filter index 1 and 2).
enum class OpenFilter {
    ServoConfig = 1,   // "Servo config file(*.svo)|*.svo"
    ServoFirmware = 2, // "Servo firewire file(*.sfw)|*.sfw"
};

class View {
public:
    virtual ~View() = default;

    // The status log: one line per message, newest last.
    virtual void logAppend(std::string_view line) = 0;
    virtual void logClear() = 0;
    // Deletes the last line and appends `line` (progress figures).
    virtual void logReplaceLast(std::string_view line) = 0;
    // Repaints the log at once; the update calls it while it holds the thread.
    virtual void logRepaint() = 0;
    // The transfer whose progress figures the log showed went through whole.
    // The log gets no line for it (its last figure stays); a terminal may draw
    // its progress bar full.
    virtual void progressComplete() {}

    // The connection indicator.
    virtual void showConnectionState(bool connected) = 0;

    virtual void setInfoLabel(InfoLabel label, std::string_view text) = 0;
    virtual void showParameterPage(ParameterPage page) = 0;
    // The Default command button.
    virtual void setDefaultEnabled(bool enabled) = 0;

    // The 300 ms poll timer.
    virtual void startPollTimer() = 0;
    virtual void stopPollTimer() = 0;

    // Modal dialogs. Other events (device arrival and unplug) may run while
    // one is open. nullopt means the user cancelled.
    virtual std::optional<std::string> askOpenFile(OpenFilter filter) = 0;
    virtual std::optional<std::string> askSaveFile() = 0;
    // The firmware confirmation dialog: shows `question` modally and
    // returns its confirmed answer (kept between showings by the dialog).
    virtual bool askFirmwareConfirm(std::string_view question) = 0;

    // Error message box with an OK button.
    virtual void showError(std::string_view caption, std::string_view text) = 0;
};

}  // namespace servoprog
