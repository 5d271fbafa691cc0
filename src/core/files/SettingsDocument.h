// The settings document: a servo's settings as JSON that people can read,
// compare, keep under version control and give back to the tool.
//
//   {
//     "format": 1,
//     "model": 850,
//     "servo": { "name": "MY SERVO", "firmware": "V010602", "manufactured": "2020-07-15" },
//     "settings": { "angle": 22, "soft-start": false, "sensitivity": "high", "l1-pwm": 60.392, ... }
//   }
//
// "format" versions the shape; a reader refuses a format newer than its own.
// "model" says whose settings these are. "servo" (optional) tells where they
// were read from and is never written back. "settings" uses the names of
// `servoctl set`: integers and level values as numbers, switches as booleans,
// named positions as strings. A document may name only some settings; the
// others are left as the target holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/FileKind.h"
#include "core/params/ServoModel.h"
#include "core/params/SettingSet.h"

namespace servoprog::files {

inline constexpr int kSettingsDocumentFormat = 1;
// A document of every setting is about 1 KiB; anything far larger is not one.
inline constexpr std::uintmax_t kSettingsDocumentMaxSize = 64 * 1024;

struct ServoDescription {
    std::string name;
    std::string firmware;      // "V010602"
    std::string manufactured;  // ISO "2020-07-15"; empty when the block's date is no calendar day
};

struct SettingsDocument {
    params::ServoModel model = params::ServoModel::None;
    std::optional<ServoDescription> servo;
    params::SettingSet settings;
};

// The document as JSON text, two-space indented, ending in a newline. It is
// ASCII: other characters of a name are escaped (\u00fc), bytes that are not
// UTF-8 come out as U+FFFD, so the text is always JSON and safe on a terminal.
std::string settingsDocumentText(const SettingsDocument& document);

struct DocumentRead {
    enum Result {
        Ok,
        CannotOpen,  // missing, or this user may not read it
        NotAFile,    // a folder, FIFO, device or socket: `kind` says which
        TooLarge,    // over kSettingsDocumentMaxSize
        Invalid,     // not a settings document: `problem` says why
    } result = CannotOpen;
    FileKind kind = FileKind::Missing;
    std::string problem;
    SettingsDocument document;
};

DocumentRead parseSettingsDocument(std::string_view text);
DocumentRead readSettingsDocument(const std::filesystem::path& path);

// Whether a file is taken for a settings document rather than a 95-byte
// parameter file: its name ends in .json, in any case.
bool isSettingsDocumentName(const std::filesystem::path& path);

// "2020/7/15" (as the servo's identity shows it) as "2020-07-15"; empty when
// it is no calendar day.
std::string isoDate(std::string_view yearMonthDay);

}  // namespace servoprog::files
