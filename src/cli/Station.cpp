#include "cli/Station.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "core/text/Printable.h"
#include "core/params/Settings.h"

namespace servoprog::cli {

volatile std::sig_atomic_t Station::interrupted = 0;

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(300);  // the window's poll timer
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}
}  // namespace

Station::Station(CliSession& session, StationOptions options, std::FILE* out)
    : session_(session), options_(std::move(options)), out_(out) {}

bool Station::adapterPresent() const { return session_.controller().linkState().adapterReady; }

void Station::tickAndPump() {
    // Between poll ticks the device controller is pumped, as the window's
    // event loop does, so an unplugged adapter is noticed at once.
    const auto next = std::chrono::steady_clock::now() + kPollInterval;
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
        const bool before = poll.servoWasPresent;
        tickAndPump();
        if (!adapterPresent()) return Wait::AdapterLost;
        if (!before && poll.servoPresent) return Wait::Servo;
    }
}

Station::Wait Station::waitForRemoval() {
    auto& poll = session_.controller().pollState();
    while (poll.servoPresent || poll.pollBusy) {
        if (!adapterPresent()) return Wait::AdapterLost;
        tickAndPump();
    }
    return adapterPresent() ? Wait::Gone : Wait::AdapterLost;
}

std::optional<std::string> Station::programOne() {
    auto& controller = session_.controller();
    auto& view = session_.view();
    const auto lastLine = [&view](std::size_t before) {
        return view.lineCount() > before ? view.lines().back() : std::string("no answer");
    };

    if (options_.firmware) {
        view.answerOpen(*options_.firmware);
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
    if (!v.ok()) return "verify: " + v.problem();
    return std::nullopt;
}

std::string Station::settingsHash() const {
    // FNV-1a over the settings as the editor holds them: equal for every servo
    // programmed from the same file, whatever each servo's name and date.
    const auto& editor = session_.editor();
    const auto model = session_.controller().pollState().servoModel;
    std::uint32_t hash = 2166136261u;
    for (const auto& s : params::settingsFor(model)) {
        for (char c : std::string(s.name) + "=" + params::formatSetting(editor, s) + ";") {
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
    }
    char text[12];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

void Station::report(unsigned index, const std::optional<std::string>& failure) {
    const auto& poll = session_.controller().pollState();
    std::fprintf(out_, "#%u  %-8s  %s  %s  %s\n", index, text::printable(poll.servoName).c_str(),
                 text::printable(poll.servoFirmware).c_str(), text::printable(poll.servoManufacture).c_str(),
                 text::printable(failure ? "FAIL " + *failure : "PASS").c_str());
    std::fflush(out_);
    if (options_.csvLog) appendCsv(index, failure);
}

void Station::appendCsv(unsigned index, const std::optional<std::string>& failure) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool fresh = !fs::exists(*options_.csvLog, ec) || fs::file_size(*options_.csvLog, ec) == 0;
    std::FILE* csv = std::fopen(options_.csvLog->c_str(), "ab");
    if (csv == nullptr) throw CliExit(kExitFailed, "cannot append to " + *options_.csvLog);
    const auto& poll = session_.controller().pollState();
    if (fresh) std::fputs("time,count,name,firmware,date,settings,result\n", csv);
    const std::string row =
        csvField(utcNow()) + "," + csvField(std::to_string(index)) + "," + csvField(poll.servoName) + "," +
        csvField(poll.servoFirmware) + "," + csvField(poll.servoManufacture) + "," + csvField(settingsHash()) + "," +
        csvField(failure ? "FAIL " + *failure : "PASS") + "\n";
    std::fputs(row.c_str(), csv);
    if (std::fclose(csv) != 0) throw CliExit(kExitFailed, "cannot append to " + *options_.csvLog);
}

StationResult Station::run() {
    for (unsigned index = 1; options_.count == 0 || index <= options_.count; ++index) {
        session_.view().note("Waiting for servo " + std::to_string(index) +
                             (options_.count ? " of " + std::to_string(options_.count) : std::string()) + "...");
        const Wait plugged = waitForPlugIn();
        if (plugged == Wait::AdapterLost) {
            result_.adapterLost = true;
            break;
        }
        if (plugged == Wait::Stopped) break;

        const auto failure = programOne();
        ++result_.programmed;
        (failure ? result_.failed : result_.passed)++;
        report(index, failure);
        if (options_.count != 0 && index == options_.count) break;

        if (!interrupted) session_.view().note("Remove servo " + std::to_string(index) + ".");
        if (waitForRemoval() == Wait::AdapterLost) {
            result_.adapterLost = true;
            break;
        }
    }
    std::fprintf(out_, "Total: %u programmed, %u passed, %u failed\n", result_.programmed, result_.passed,
                 result_.failed);
    std::fflush(out_);
    return result_;
}

}  // namespace servoprog::cli
