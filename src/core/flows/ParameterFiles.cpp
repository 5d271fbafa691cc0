#include "core/flows/ParameterFiles.h"

#include <filesystem>

#include "core/params/Codecs.h"

namespace servoprog::flows {

using namespace link;
using namespace files;

namespace fs = std::filesystem;

namespace {

std::string fullPath(const std::string& chosen) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(chosen), ec);
    return ec ? chosen : absolute.string();
}

std::string bytes(std::uintmax_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

SaveOutcome saveOutcome(ReplaceResult result) {
    switch (result) {
    case ReplaceResult::Ok: return SaveOutcome::Saved;
    case ReplaceResult::NotAFile:
    case ReplaceResult::OpenStream:
    case ReplaceResult::MayNotWrite:
    case ReplaceResult::OwnerNotKept:
    case ReplaceResult::SharedByLinks: return SaveOutcome::Refused;
    case ReplaceResult::CannotCreate: return SaveOutcome::CannotCreate;
    case ReplaceResult::CannotWrite: break;
    }
    return SaveOutcome::CannotWrite;
}

}  // namespace

std::string openErrorText(const SvoRead& read, const std::string& chosen) {
    const std::string head = "Cannot open file " + fullPath(chosen);
    switch (read.result) {
    case SvoRead::NotAFile:
        return head + ": it is " + std::string(kindInWords(read.kind)) + ", not a parameter file.";
    case SvoRead::WrongSize:
        return head + ": it holds " + bytes(read.size) + "; a parameter file holds exactly " +
               std::to_string(kSvoSize) + ".";
    case SvoRead::Ok:
    case SvoRead::CannotOpen: break;
    }
    return head + ".";
}

std::string saveErrorText(ReplaceResult result, const FileReplacement& replacement, const std::string& chosen) {
    const std::string path = fullPath(chosen);
    switch (result) {
    case ReplaceResult::NotAFile:
        return "Cannot create file " + path + ": it is " + std::string(kindInWords(replacement.targetKind())) +
               ", not a regular file.";
    case ReplaceResult::OpenStream: return "Cannot create file " + path + ": it is the program's own output.";
    case ReplaceResult::OwnerNotKept: return "Cannot create file " + path + ": it belongs to another user.";
    case ReplaceResult::SharedByLinks:
        return "Cannot create file " + path + ": " + std::to_string(replacement.targetLinks()) +
               " names (hard links) share it, and the others would keep the old contents.";
    case ReplaceResult::CannotWrite: return "Cannot write file " + path + ".";
    case ReplaceResult::Ok:
    case ReplaceResult::MayNotWrite:
    case ReplaceResult::CannotCreate: break;
    }
    return "Cannot create file " + path + ".";
}

OpenOutcome ParameterFiles::openSettingsFile() {
    const auto chosen = view_.askOpenFile(OpenFilter::ServoConfig);
    if (!chosen) return OpenOutcome::Cancelled;
    const SvoRead read = readSvo(*chosen, block_);
    if (read.result != SvoRead::Ok) {
        view_.showError(kApplicationTitle, openErrorText(read, *chosen));
        return read.result == SvoRead::CannotOpen ? OpenOutcome::CannotOpen : OpenOutcome::NotAParameterFile;
    }
    // The model of the moment decides: the file does not say which servo it came from.
    params::showForModel(poll_.servoModel, editor_, block_);
    return OpenOutcome::Opened;
}

SaveOutcome ParameterFiles::saveSettingsFile() {
    const auto chosen = view_.askSaveFile();
    if (!chosen) return SaveOutcome::Cancelled;
    FileReplacement replacement{fs::path(*chosen)};
    const ReplaceResult result = saveSvo(replacement, block_, [this] {
        params::collectForModel(poll_.servoModel, editor_, block_);
    });
    if (result != ReplaceResult::Ok) view_.showError(kApplicationTitle, saveErrorText(result, replacement, *chosen));
    return saveOutcome(result);
}

}  // namespace servoprog::flows
