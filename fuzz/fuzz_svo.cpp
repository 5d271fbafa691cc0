// Parameter files (*.svo) through servoctl's `set` and `show`, for both
// models: the file is opened into the editor of the model, the input's
// NAME=VALUE lines are applied as servoctl applies them, the file is saved
// and shown again.
//
// Held property: a byte the model's editor does not govern comes back exactly
// as the file had it (bytes past a short file's end count as the zeros the
// block held). For model 850 the governed places are the pulse limits, angle
// and its copy, neutral, sensitivity, the four power/damping slots, the mode
// flags, and the six overload level bytes while overload protection is on;
// for model 855 its power and ProPTL bytes and the two inversion bits of the
// mode flags.
//
// Input: the last bytes pick the model and the file's length (0-95), the
// file's bytes come first, the rest is the assignments, one per line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "cli/CliSession.h"
#include "cli/Assignments.h"
#include "cli/CommandRegistry.h"
#include "FuzzCheck.h"
#include "cli/Output.h"
#include "ScratchFolder.h"
#include "cli/SettingsOutput.h"
#include "core/params/BlockLayout.h"

using namespace servoprog;
using fuzz::Bytes;
using fuzz::readFile;
using fuzz::writeFile;

namespace {

const fuzz::ScratchFolder& scratch() {
    static const fuzz::ScratchFolder folder;
    return folder;
}

// Which bits of each byte the model's editor may change, given the block it wrote.
std::array<std::uint8_t, params::kParameterBlockSize> governedBits(int model, const Bytes& written) {
    namespace o = params::offset;
    std::array<std::uint8_t, params::kParameterBlockSize> bits{};
    const auto all = [&](std::size_t at, std::size_t count = 1) {
        for (std::size_t i = 0; i < count; ++i) bits[at + i] = 0xFF;
    };
    if (model == 855) {
        all(o::CompactPower);
        all(o::CompactProPTL);
        bits[o::ModeFlags] = params::mode::Inversion | params::mode::InversionMarker;
        return bits;
    }
    all(o::UpperPulse, 2);
    all(o::LowerPulse, 2);
    all(o::Angle);
    all(o::AngleCopy);
    all(o::NeutralOffset);
    all(o::SensitivityCode);
    all(o::ModeFlags);
    for (const auto& slot : params::kSlots) {
        all(slot.power);
        all(slot.damping, 2);
    }
    if (written[o::ModeFlags] & params::mode::Overload)
        for (std::size_t at : params::kLevelOffsets) all(at);
    return bits;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size() && lines.size() < 32) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// servoctl's openInto: the model is assumed, the file opened into its editor.
flows::OpenOutcome openInto(cli::CliSession& session, const std::string& file, int model) {
    session.controller().assumeServoModel(params::modelFromNumber(model));
    session.view().answerOpen(file);
    const auto outcome = session.controller().openSettingsFile();
    FUZZ_CHECK((outcome == flows::OpenOutcome::Opened) == session.view().errors().empty(),
               "Open shows an error exactly when it fails");
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int model = input.ConsumeBool() ? 855 : 850;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, params::kParameterBlockSize);
    Bytes original = input.ConsumeBytes<std::uint8_t>(length);
    const std::vector<std::string> assignments = linesOf(input.ConsumeRemainingBytesAsString());

    const std::string file = (scratch() / "settings.svo").string();
    writeFile(file, original);

    {  // servoctl set FILE ASSIGNMENTS... --model MODEL
        cli::CliSession session(cli::CliSession::Offline{});
        const auto opened = openInto(session, file, model);
        if (original.size() != params::kParameterBlockSize) {
            FUZZ_CHECK(opened == flows::OpenOutcome::NotAParameterFile, "a file of another size is refused");
            FUZZ_CHECK(readFile(file) == original, "a refused file is left as it was");
            return 0;
        }
        FUZZ_CHECK(opened == flows::OpenOutcome::Opened, "a parameter file opens");
        try {
            cli::applyAssignments(session.editor(), params::modelFromNumber(model), assignments);
        } catch (const cli::CliExit& e) {
            FUZZ_CHECK(e.status == cli::kExitUsage, "a bad assignment is a usage error");
            return 0;  // servoctl stops before saving
        }
        session.view().answerSave(file);
        session.controller().saveSettingsFile();
        FUZZ_CHECK(session.view().errors().empty(), "the file is saved");
    }

    const Bytes saved = readFile(file);
    FUZZ_CHECK(saved.size() == params::kParameterBlockSize, "a saved file holds one whole block");
    const auto governed = governedBits(model, saved);
    for (std::size_t i = 0; i < params::kParameterBlockSize; ++i)
        FUZZ_CHECK(((saved[i] ^ original[i]) & ~governed[i]) == 0, "bytes the editor does not govern are unchanged");

    {  // servoctl show FILE --model MODEL: every setting printed with its unit
        cli::CliSession session(cli::CliSession::Offline{});
        FUZZ_CHECK(openInto(session, file, model) == flows::OpenOutcome::Opened, "a saved file opens again");
        cli::Record record;
        cli::appendSettings(record, session.editor(), params::modelFromNumber(model));
    }
    return 0;
}
