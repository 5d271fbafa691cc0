/*
 * Matches devices against an adapter choice and turns a choice into its device-URI text and back.
 * The path and serial kinds share one table that gives each kind its URI key and its not-found
 * wording. Any has no entry, so every lookup for Any falls back to generic text.
 */
#include "core/link/AdapterChoice.h"

#include <stdexcept>

#include "core/link/Transport.h"

namespace servoprog::link {
namespace {

struct ChoiceKind {
    AdapterChoice::By by;
    std::string_view key;
    std::string_view absentPrefix;  // before the value in absentText()
};

constexpr ChoiceKind kKinds[] = {
    {AdapterChoice::By::Path, "path", "no programming adapter found at "},
    {AdapterChoice::By::Serial, "serial", "no programming adapter found with serial number "},
};

// Returns null only for By::Any, the one kind with no table entry.
const ChoiceKind* kindOf(AdapterChoice::By by) {
    for (const auto& kind : kKinds)
        if (kind.by == by) return &kind;
    return nullptr;
}

}  // namespace

bool AdapterChoice::admits(const DeviceInfo& device) const {
    switch (by) {
    case By::Any: return true;
    case By::Path: return device.key == value;
    case By::Serial: return device.serial == value;
    }
    return false;
}

std::string AdapterChoice::absentText() const {
    const ChoiceKind* kind = kindOf(by);
    // For Any this gives "no programming adapter found". For serial A1B2C3 it gives "no
    // programming adapter found with serial number A1B2C3".
    return kind == nullptr ? "no programming adapter found" : std::string(kind->absentPrefix) + value;
}

std::string AdapterChoice::uriText() const {
    const ChoiceKind* kind = kindOf(by);
    return kind == nullptr ? std::string() : std::string(kind->key) + "=" + value;
}

// Everything before the first '=' is the key and everything after it is the value, so "serial=a=b"
// gives the value "a=b". Text with no '=' is all key, and if that key is "path" or "serial" it
// fails for having no value.
AdapterChoice parseAdapterChoice(std::string_view text) {
    const auto eq = text.find('=');
    const auto key = text.substr(0, eq);
    for (const auto& kind : kKinds) {
        if (key != kind.key) continue;
        if (eq == std::string_view::npos || eq + 1 == text.size())
            throw std::invalid_argument(std::string(kind.key) + "= needs a value");
        return {kind.by, std::string(text.substr(eq + 1))};
    }
    // Reached for any other key, including "any" and empty text.
    throw std::invalid_argument("expected path=PATH or serial=SERIAL to choose an adapter, not '" + std::string(text) +
                                "'");
}

}  // namespace servoprog::link
