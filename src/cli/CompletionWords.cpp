/*
 * Builds the completion records by walking the CLI11 app: options before the command, then each
 * subcommand's options and positionals, then settings, models and device URI starts. Each option's
 * kind is looked up in kValueKinds by scope and name, and matched entries are recorded in used_.
 * After the walk, an unmatched entry throws, so the table cannot name options the app lacks. The
 * whole text is built in the Records constructor and read through text().
 */
#include "cli/CompletionWords.h"

#include <CLI/CLI.hpp>

#include <iterator>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/params/Settings.h"

namespace servoprog::cli {
namespace {

// What the value of an option or argument is, where more than "some text" can
// be offered. Scope "-" is the options before the command; an argument goes
// by the name it has in the help.
struct ValueKind {
    std::string_view scope;
    std::string_view name;
    std::string_view kind;
};

// Every entry must match an option or positional of its scope, or building the records throws
// std::logic_error.
constexpr ValueKind kValueKinds[] = {
    {"-", "--device", "device"},     {"-", "--trace", "=file"},
    {"read", "--output", "svo"},     {"write", "file", "settings"},
    {"write", "--set", "setting"},   {"update", "file", "sfw"},
    {"show", "file", "svo"},         {"show", "--model", "model"},
    {"set", "file", "svo"},          {"set", "assignments", "setting"},
    {"set", "--model", "model"},     {"set", "--from", "json"},
    {"diff", "sides", "side"},       {"diff", "--model", "model"},
    {"pack", "TEXT", "file"},        {"pack", "OUT.sfw", "sfw"},
    {"unpack", "FILE.sfw", "sfw"},   {"unpack", "OUT.txt", "file"},
    {"batch", "file", "svo"},        {"batch", "--update", "sfw"},
    {"batch", "--log", "csv"},
};

// How a device URI starts: the USB adapter (any, or one chosen), the simulator, a socket path.
constexpr std::string_view kDeviceStarts[] = {"hid", "hid:path=", "hid:serial=", "sim", "sim:", "unix:"};

// A description on the one line of its record.
std::string oneLine(std::string text) {
    for (auto& c : text) {
        // Records are split by newlines and fields by spaces, so a line break or tab inside a
        // description would break the format.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return text;
}

// Every name an option answers to: -o, --output; an argument's name.
std::vector<std::string> namesOf(const CLI::Option& option) {
    // A positional has one name, the one it shows in the help.
    if (!option.nonpositional()) return {option.get_name(true, false)};
    std::vector<std::string> names;
    for (const auto& s : option.get_snames()) names.push_back("-" + s);
    for (const auto& l : option.get_lnames()) names.push_back("--" + l);
    return names;
}

class Records {
public:
    explicit Records(const CLI::App& app) {
        addOptions("-", app);
        // The predicate accepts every subcommand, so all of them are listed, in the app's order.
        for (const auto* command : app.get_subcommands([](const CLI::App*) { return true; })) {
            text_ += "command " + command->get_name() + " " + oneLine(command->get_description()) + "\n";
            addOptions(command->get_name(), *command);
        }
        for (std::size_t i = 0; i < std::size(kValueKinds); ++i) {
            if (used_.count(i) == 0) {
                throw std::logic_error("the completion table names " + std::string(kValueKinds[i].name) + " of " +
                                       std::string(kValueKinds[i].scope) + ", which servoctl does not have");
            }
        }
        addSettings();
        text_ += "device";
        for (auto start : kDeviceStarts) text_ += " " + std::string(start);
        text_ += "\n";
    }

    const std::string& text() const { return text_; }

private:
    void addOptions(const std::string& scope, const CLI::App& app) {
        for (const auto* option : app.get_options()) {
            // An option without a group is hidden from the help and gets no record.
            if (option->get_group().empty()) continue;  // hidden, like --completion-words itself
            const std::string kind = kindOf(scope, *option);
            if (!option->nonpositional()) {
                const int expected = option->get_items_expected_max();
                // CLI11 reports an unbounded count as at least its vector-size marker. Such a
                // positional is written once with a trailing * meaning every further word.
                const bool repeats = expected >= CLI::detail::expected_max_vector_size;
                // A positional of a fixed count (diff's two sides) is that many positionals.
                for (int i = 0; i < (repeats ? 1 : std::max(expected, 1)); ++i)
                    text_ += "positional " + scope + " " + kind + (repeats ? "*" : "") + "\n";
                continue;
            }
            // One record per name, for example -o and --output each with the same kind.
            for (const auto& name : namesOf(*option)) text_ += "option " + scope + " " + name + " " + kind + "\n";
        }
    }

    std::string kindOf(const std::string& scope, const CLI::Option& option) {
        const auto names = namesOf(option);
        // The first entry of this scope that matches any of the option's names wins and is marked
        // used.
        for (std::size_t i = 0; i < std::size(kValueKinds); ++i) {
            if (kValueKinds[i].scope != scope) continue;
            for (const auto& name : names) {
                if (name == kValueKinds[i].name) {
                    used_.insert(i);
                    return std::string(kValueKinds[i].kind);
                }
            }
        }
        // An option missing from the table is a flag when it takes no value, otherwise plain text.
        return option.get_expected_max() == 0 ? "flag" : "text";
    }

    void addSettings() {
        std::set<std::string_view> named;
        std::set<int> models;
        for (const auto& s : params::allSettings()) {
            // Models are collected before the duplicate check, so each model with settings appears
            // in the model record even if all its names were seen before.
            models.insert(params::modelNumber(s.model));
            // A name shared by several models is listed once, with the help text of its first
            // occurrence in allSettings.
            if (!named.insert(s.name).second) continue;
            text_ += "setting " + std::string(s.name) + " " + oneLine(std::string(s.help)) + "\n";
            std::vector<std::string_view> words = s.choices;
            // A switch always takes on and off, whatever its choices list holds.
            if (s.kind == params::SettingKind::Switch) words = {"on", "off"};
            // A setting without fixed words gets no value record.
            if (words.empty()) continue;
            text_ += "value " + std::string(s.name);
            for (auto w : words) text_ += " " + std::string(w);
            text_ += "\n";
        }
        text_ += "model";
        // The std::set yields the model numbers in ascending order without repeats.
        for (int m : models) text_ += " " + std::to_string(m);
        text_ += "\n";
    }

    std::string text_;
    // Indices of the kValueKinds entries matched so far.
    std::set<std::size_t> used_;
};

}  // namespace

std::string completionWords(const CLI::App& app) { return Records(app).text(); }

}  // namespace servoprog::cli
