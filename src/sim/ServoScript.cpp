/*
 * Parses a line-oriented servo script into a queue of steps and plays them against a
 * SimulatedAdapter. add turns each non-blank, non-comment line into one Step. It throws
 * std::invalid_argument on an unknown command, a missing or extra value, or a bad number. run
 * works through the queue from the front, changing the device model directly and returning adapter
 * plug, unplug and quit requests to the caller. It stops at a sleep or wait-exchanges step that is
 * not yet satisfied and leaves it at the front, so the caller calls run again, using wakeAt to
 * time a pending sleep.
 */
#include "sim/ServoScript.h"

#include <charconv>
#include <fstream>
#include <map>
#include <stdexcept>

namespace servoprog::sim {
namespace {

// The whole text must be digits: "", "12ms", a leading minus or a value too large for unsigned all
// throw.
unsigned parseUnsigned(std::string_view line, std::string_view text) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        throw std::invalid_argument("servo script: bad number in '" + std::string(line) + "'");
    return value;
}

// Drops a trailing '\r', so lines from CRLF files parse the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

void plugWith(DeviceModel& model, ServoKind servo, const std::optional<std::string>& name,
              const std::optional<std::pair<std::uint8_t, std::uint8_t>>& flip) {
    // plugServo resets the block first, so the name then overwrites the factory one. Without a
    // flip, the filter is cleared so one from an earlier plug does not carry over.
    model.plugServo(servo);
    if (name) {
        auto& block = model.parameterBlock();
        for (std::size_t i = 0; i < 8; ++i) block[64 + i] = i < name->size() ? static_cast<std::uint8_t>((*name)[i]) : 0;
    }
    if (flip) {
        // Named copies rather than a structured binding: clang 14 refuses to
        // capture a binding in a lambda.
        const std::size_t offset = flip->first;
        const std::uint8_t mask = flip->second;
        model.setStoreFilter([offset, mask](std::size_t at, std::uint8_t value) {
            return at == offset ? static_cast<std::uint8_t>(value ^ mask) : value;
        });
    } else {
        model.setStoreFilter({});
    }
}

}  // namespace

void ServoScript::plug(DeviceModel& model, const Step& step) { plugWith(model, step.servo, step.name, step.flip); }

void ServoScript::add(std::string_view rawLine) {
    const auto line = trim(rawLine);
    if (line.empty() || line.front() == '#') return;
    // Only a space separates command and value; with a tab, the whole line becomes the word and is
    // rejected as an unknown command.
    const auto space = line.find(' ');
    const auto word = line.substr(0, space);
    const auto arg = space == std::string_view::npos ? std::string_view{} : trim(line.substr(space + 1));

    static const std::map<std::string_view, std::pair<Op, bool>> ops{
        {"plug", {Op::Plug, true}},           {"unplug", {Op::Unplug, false}},
        {"mode", {Op::Mode, true}},           {"adapter-unplug", {Op::AdapterUnplug, false}},
        {"adapter-plug", {Op::AdapterPlug, false}}, {"sleep", {Op::Sleep, true}},
        {"wait-exchanges", {Op::WaitExchanges, true}}, {"quit", {Op::Quit, false}},
    };
    auto it = ops.find(word);
    if (it == ops.end()) throw std::invalid_argument("servo script: unknown command '" + std::string(line) + "'");
    const auto [op, needsArg] = it->second;
    // One test catches both cases: "sleep" alone needs a value, and "quit now" takes none.
    if (needsArg == arg.empty())
        throw std::invalid_argument("servo script: '" + std::string(word) + (needsArg ? "' needs a value" : "' takes no value"));

    Step step{};
    step.op = op;
    if (op == Op::Plug) {
        const auto options = parseSimOptions("model=" + std::string(arg));
        if (options.servo == ServoKind::None)
            throw std::invalid_argument("servo script: plug needs 850, 855 or 760");
        step.servo = options.servo;
        step.name = options.name;
        step.flip = options.flip;
    } else if (needsArg) {
        step.value = parseUnsigned(line, arg);
        if (op == Op::Mode && step.value > 255) throw std::invalid_argument("servo script: mode is 0 to 255");
    }
    steps_.push_back(step);
}

void ServoScript::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read servo script " + path);
    std::string line;
    while (std::getline(in, line)) add(line);
}

std::vector<ServerAction> ServoScript::run(SimulatedAdapter& adapter, Clock::time_point now) {
    std::vector<ServerAction> actions;
    while (!steps_.empty()) {
        const Step& step = steps_.front();
        switch (step.op) {
            case Op::Plug: plug(adapter.model(), step); break;
            case Op::Unplug: adapter.model().unplugServo(); break;
            case Op::Mode: adapter.model().setAdapterMode(static_cast<std::uint8_t>(step.value)); break;
            case Op::AdapterUnplug: actions.push_back(ServerAction::AdapterUnplug); break;
            case Op::AdapterPlug: actions.push_back(ServerAction::AdapterPlug); break;
            case Op::Quit: actions.push_back(ServerAction::Quit); break;
            case Op::Sleep:
                // The end time is fixed the first time the step is seen. For sleep 200 first
                // reached at T, a run at T+150 ms returns, and one at T+210 ms clears it and goes
                // on.
                if (!sleepUntil_) sleepUntil_ = now + std::chrono::milliseconds(step.value);
                if (now < *sleepUntil_) return actions;
                sleepUntil_.reset();
                break;
            case Op::WaitExchanges:
                // The count is the adapter's running total, not counted from this step, so
                // wait-exchanges 5 passes at once if five exchanges already happened.
                if (adapter.exchangeCount() < step.value) return actions;
                break;
        }
        steps_.pop_front();
    }
    return actions;
}

std::optional<ServoScript::Clock::time_point> ServoScript::wakeAt() const {
    // sleepUntil_ is set only once run reaches the sleep, so before that this returns nullopt.
    if (!steps_.empty() && steps_.front().op == Op::Sleep) return sleepUntil_;
    return std::nullopt;
}

}  // namespace servoprog::sim
