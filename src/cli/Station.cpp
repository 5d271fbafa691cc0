/*
 * Runs one programming station in a loop. The station waits for a servo to appear, optionally
 * updates its firmware, writes and verifies the parameter file, reports the result, then waits for
 * removal. Waiting pumps the session and ticks the controller's poll at the window's interval, and
 * it ends early when the adapter disappears or the shared interrupted flag is set. Dialogs are
 * answered in advance through the session's CliView. A failure's reason is the last status line
 * the view gained during the failing step.
 */
#include "cli/Station.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "core/text/Printable.h"
#include "core/params/Codecs.h"
#include "core/params/SettingSet.h"
#include "core/params/Settings.h"

namespace servoprog::cli {

// Shared by every station; any non-zero value makes the waits return Stopped.
std::atomic<int> Station::interrupted = 0;

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(300);  // the window's poll timer
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    // gmtime gives UTC, so log timestamps do not depend on the local time zone.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}
}  // namespace

std::string totalLine(const StationResult& result) {
    return "Total: " + std::to_string(result.programmed) + " programmed, " + std::to_string(result.passed) +
           " passed, " + std::to_string(result.failed) + " failed";
}

std::string adapterLabel(const link::DeviceInfo& adapter) {
    // The adapter's serial number when it has one, else its key.
    return adapter.serial.empty() ? adapter.key : adapter.serial;
}

Station::Station(CliSession& session, StationOptions options, ServoNumbers& numbers, LineSink results, bool alone)
    : session_(session), options_(std::move(options)), numbers_(numbers), results_(std::move(results)), alone_(alone) {}

bool Station::adapterPresent() const { return session_.controller().linkState().adapterReady; }

void Station::tickAndPump() {
    // Between poll ticks the device controller is pumped, as the window's
    // event loop does, so an unplugged adapter is noticed at once.
    const auto next = std::chrono::steady_clock::now() + kPollInterval;
    // Pumps about every 50 ms through one 300 ms interval, so roughly six pumps per tick. A lost
    // adapter returns without ticking.
    while (std::chrono::steady_clock::now() < next) {
        session_.pump();
        if (!adapterPresent()) return;
        std::this_thread::sleep_for(kPumpInterval);
    }
    session_.controller().pollTick();
}

Station::Wait Station::waitForPlugIn() {
    auto& poll = session_.controller().pollState();
    for (;;) {
        if (interrupted) return Wait::Stopped;
        if (!adapterPresent()) return Wait::AdapterLost;
        // A servo counts as plugged in only if the poll state had it absent before this tick and
        // present after it, so a servo left in place starts no new cycle.
        const bool before = poll.servoWasPresent;
        tickAndPump();
        if (!adapterPresent()) return Wait::AdapterLost;
        if (!before && poll.servoPresent) return Wait::Servo;
    }
}

Station::Wait Station::waitForRemoval() {
    auto& poll = session_.controller().pollState();
    // Waiting also continues while a poll is busy, so removal is judged only once the poll has
    // settled.
    while (poll.servoPresent || poll.pollBusy) {
        if (interrupted) return Wait::Stopped;
        if (!adapterPresent()) return Wait::AdapterLost;
        tickAndPump();
    }
    // Gone is reported only if the adapter is still there when the servo is no longer seen.
    return adapterPresent() ? Wait::Gone : Wait::AdapterLost;
}

std::optional<std::string> Station::programOne() {
    auto& controller = session_.controller();
    auto& view = session_.view();
    // The reason for a failed step is the last status line it added, or "no answer" if it added
    // none.
    const auto lastLine = [&view](std::size_t before) {
        return view.lineCount() > before ? view.lines().back() : std::string("no answer");
    };

    if (options_.firmware) {
        view.answerOpen(*options_.firmware);
        // The unknown-module question is answered from the options beforehand, so an update never
        // waits for input.
        view.answerConfirm(options_.confirmUnknownModule ? CliView::Confirm::Yes : CliView::Confirm::No);
        const auto before = view.lineCount();
        if (controller.updateFirmware() != flows::UpdateOutcome::Ok) return "update: " + lastLine(before);
        // A successful update makes the poll announce the servo afresh.
        if (waitForPlugIn() != Wait::Servo) return std::string("servo not seen again after its update");
    }

    view.answerOpen(options_.parameterFile);
    if (controller.openSettingsFile() != flows::OpenOutcome::Opened) return "cannot open " + options_.parameterFile;

    const auto before = view.lineCount();
    if (controller.writeSettings() != flows::WriteOutcome::Ok) return "write: " + lastLine(before);

    const auto v = controller.verifyWrite();
    if (!v.ok()) {
        // Differences are computed only when a block was read back. report prints them under the
        // result and then clears them.
        if (v.readBack) verifyDifferences_ = settingDifferencesOf(v);
        return "verify: " + v.problem();
    }
    return std::nullopt;
}

// The settings in which the block read back differs from the one written,
// each decoded as the servo's model shows it.
std::vector<SettingDifference> Station::settingDifferencesOf(const flows::ServoCommands::Verification& v) const {
    const auto model = session_.controller().pollState().servoModel;
    // Both blocks are decoded through a fresh editor for the polled model, so the two sides are
    // compared as that model shows them.
    const auto settingsOf = [model](const params::ParameterBlock& block) {
        params::EditorModel editor;
        params::showForModel(model, editor, block);
        return params::settingSetOf(editor, model);
    };
    return settingDifferences(model, settingsOf(v.writtenBlock), settingsOf(v.storedBlock));
}

std::string Station::settingsHash() const {
    // FNV-1a over the settings as the editor holds them: equal for every servo
    // programmed from the same file, whatever each servo's name and date.
    const auto& editor = session_.editor();
    const auto model = session_.controller().pollState().servoModel;
    // This is the 32-bit FNV-1a offset basis. Each byte is XORed in and then multiplied by the FNV
    // prime 16777619, with unsigned wraparound modulo 2^32.
    std::uint32_t hash = 2166136261u;
    for (const auto& s : params::settingsFor(model)) {
        // Each setting adds "name=value;", so the settings table's order is part of the hash.
        for (char c : std::string(s.name) + "=" + params::formatSetting(editor, s) + ";") {
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
    }
    char text[12];
    // Eight lowercase hex digits, which fit the 12-byte buffer with the terminator.
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

void Station::report(unsigned number, const std::optional<std::string>& failure) {
    const auto& poll = session_.controller().pollState();
    const std::string result = failure ? "FAIL " + *failure : "PASS";
    char name[64];
    // The servo name is left-aligned and padded to at least eight columns, so the result lines
    // line up.
    std::snprintf(name, sizeof name, "%-8s", text::printable(poll.servoName).c_str());
    results_("#" + std::to_string(number) + "  " + name + "  " + text::printable(poll.servoFirmware) + "  " +
             text::printable(poll.servoManufacture) + "  " + text::printable(result));
    // What the servo holds instead of what was written, setting by setting.
    for (const auto& d : verifyDifferences_) results_("      " + differenceLine(d));
    verifyDifferences_.clear();
    if (options_.log) {
        const auto* adapter = session_.controller().linkState().adapterDevice;
        // A log row carries the time, number, servo details, the settings hash, the result, and
        // the adapter label (empty without an adapter).
        options_.log->append({utcNow(), number, poll.servoName, poll.servoFirmware, poll.servoManufacture,
                              settingsHash(), result, adapter != nullptr ? adapterLabel(adapter->info()) : ""});
    }
}

// "Waiting for servo 3 of 5...": the servo's number, and with --count where
// this run stands, when a log's count makes the two differ. A station among
// others: "Waiting for a servo (2 of 5)...".
std::string Station::waitingLine(unsigned index) {
    // Among several stations the waiting line names no servo number, only the progress within
    // --count.
    if (!alone_) {
        const std::string ofCount =
            options_.count == 0 ? "" : " (" + std::to_string(index) + " of " + std::to_string(options_.count) + ")";
        return "Waiting for a servo" + ofCount + "...";
    }
    const unsigned number = numbers_.next();
    std::string line = "Waiting for servo " + std::to_string(number);
    if (options_.count != 0) {
        const std::string ofCount = std::to_string(index) + " of " + std::to_string(options_.count);
        // When number and index agree, with a count of 5 the line reads "Waiting for servo 3 of
        // 5..."; when they differ, for example number 12 at index 3, it reads "Waiting for servo
        // 12 (3 of 5)...".
        line += number == index ? " of " + std::to_string(options_.count) : " (" + ofCount + ")";
    }
    return line + "...";
}

StationResult Station::run() {
    // A count of 0 means no limit: the loop runs until it is interrupted, the adapter is lost, or
    // a wait ends other than Gone.
    for (unsigned index = 1; options_.count == 0 || index <= options_.count; ++index) {
        session_.view().note(waitingLine(index));
        const Wait plugged = waitForPlugIn();
        if (plugged == Wait::AdapterLost) {
            result_.adapterLost = true;
            break;
        }
        if (plugged == Wait::Stopped) break;

        // take is called only after a servo has arrived, never for a wait that stopped or lost the
        // adapter.
        const unsigned number = numbers_.take();
        const auto failure = programOne();
        // Every attempt counts as programmed, whether it passed or failed.
        ++result_.programmed;
        (failure ? result_.failed : result_.passed)++;
        report(number, failure);
        // After the last counted servo the station stops without waiting for its removal.
        if (options_.count != 0 && index == options_.count) break;

        // The removal prompt is skipped once the run has been interrupted.
        if (!interrupted) session_.view().note("Remove servo " + std::to_string(number) + ".");
        const Wait removed = waitForRemoval();
        if (removed == Wait::AdapterLost) result_.adapterLost = true;
        // Only Gone continues to the next servo; Stopped or a lost adapter ends the run.
        if (removed != Wait::Gone) break;
    }
    return result_;
}

}  // namespace servoprog::cli
