/*
 * Carries out Open and Save for parameter sets and builds the error-box texts for their failures.
 * openSettingsFile asks for a file and picks a reader by its name: settings documents go to
 * openSettingsDocument, anything else is read as an *.svo image into the shared parameter block,
 * which the editor then shows through the current model's codec. saveSettingsFile gives saveSvo a
 * callback that encodes the editor's values into that same block, and maps the replacement result
 * onto a SaveOutcome. Every failure shows an error box whose path is made absolute through
 * fullPath.
 */
#include "core/flows/ParameterFiles.h"

#include <filesystem>

#include "core/params/Codecs.h"
#include "core/params/SettingSet.h"
#include "core/text/PathText.h"

namespace servoprog::flows {

using namespace link;
using namespace files;

namespace fs = std::filesystem;

namespace {

// When the path cannot be made absolute, the text as chosen is returned instead, so an error box
// always has a path to show.
std::string fullPath(const std::string& chosen) {
    std::error_code ec;
    fs::path absolute = fs::absolute(text::pathFromText(chosen), ec);
    return ec ? chosen : text::textOfPath(absolute);
}

// Only a count of exactly one is singular: 1 gives "1 byte", while 0 and 2 give "0 bytes" and "2
// bytes".
std::string bytes(std::uintmax_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// The five refusals collapse into Refused. CannotWrite breaks out to the final return, which also
// catches any value the switch does not list.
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

// Ok and CannotOpen get only the head and a period; only NotAFile and WrongSize say why.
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

std::string openErrorText(const DocumentRead& read, const std::string& chosen) {
    const std::string head = "Cannot open file " + fullPath(chosen);
    switch (read.result) {
    case DocumentRead::NotAFile:
        return head + ": it is " + std::string(kindInWords(read.kind)) + ", not a settings document.";
    case DocumentRead::TooLarge:
        // Integer division, so the limit is shown rounded down to whole KiB.
        return head + ": it is larger than a settings document can be (" +
               std::to_string(kSettingsDocumentMaxSize / 1024) + " KiB).";
    case DocumentRead::Invalid: return head + ": it is no settings document: " + read.problem + ".";
    case DocumentRead::Ok:
    case DocumentRead::CannotOpen: break;
    }
    return head + ".";
}

// MayNotWrite and CannotCreate end in the generic "Cannot create file" text. Ok also ends there,
// but saveSettingsFile calls this only when the result is not Ok.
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
    // The name alone chooses the reader: a file named as a settings document never reaches
    // readSvo, whatever its contents.
    if (isSettingsDocumentName(text::pathFromText(*chosen))) return openSettingsDocument(*chosen);
    const SvoRead read = readSvo(text::pathFromText(*chosen), block_);
    if (read.result != SvoRead::Ok) {
        view_.showError(kApplicationTitle, openErrorText(read, *chosen));
        // CannotOpen stays CannotOpen, while NotAFile and WrongSize both become NotAParameterFile.
        return read.result == SvoRead::CannotOpen ? OpenOutcome::CannotOpen : OpenOutcome::NotAParameterFile;
    }
    // The model of the moment decides: the file does not say which servo it came from.
    params::showForModel(poll_.servoModel, editor_, block_);
    return OpenOutcome::Opened;
}

// A document names settings, not bytes: its values are given to the editor
// over what it holds, as a user would set them, and only when every one of
// them fits the settings shown.
OpenOutcome ParameterFiles::openSettingsDocument(const std::string& chosen) {
    const DocumentRead read = readSettingsDocument(text::pathFromText(chosen));
    if (read.result != DocumentRead::Ok) {
        view_.showError(kApplicationTitle, openErrorText(read, chosen));
        return read.result == DocumentRead::CannotOpen ? OpenOutcome::CannotOpen : OpenOutcome::NotAParameterFile;
    }
    const SettingsDocument& document = read.document;
    // The standard page is shown for a servo the poll does not recognise.
    const params::ServoModel shown =
        poll_.servoModel == params::ServoModel::None ? params::ServoModel::Model850 : poll_.servoModel;
    // When the poll knows no servo, shown is Model850, so a document of any other model is refused
    // here, before the editor is touched.
    if (document.model != shown) {
        view_.showError(kApplicationTitle, "Cannot open file " + fullPath(chosen) + ": it holds the settings of a model " +
                                               std::to_string(params::modelNumber(document.model)) +
                                               " servo, and those shown are of a model " +
                                               std::to_string(params::modelNumber(shown)) + ".");
        return OpenOutcome::DoesNotFit;
    }
    // The editor is changed only through applySettingSet, and only after the model check has
    // passed.
    const params::SettingSetChange change = params::applySettingSet(editor_, document.model, document.settings);
    if (!change.ok) {
        view_.showError(kApplicationTitle, "Cannot open file " + fullPath(chosen) + ": " + change.error + ".");
        return OpenOutcome::DoesNotFit;
    }
    // Notes are logged only after a successful apply, never for a refused document.
    for (const std::string& note : change.notes) view_.logAppend(note);
    // A document whose values the editor already held changes nothing and reports AlreadyHeld.
    return change.changed ? OpenOutcome::Opened : OpenOutcome::AlreadyHeld;
}

SaveOutcome ParameterFiles::saveSettingsFile() {
    const auto chosen = view_.askSaveFile();
    if (!chosen) return SaveOutcome::Cancelled;
    FileReplacement replacement{text::pathFromText(*chosen)};
    // The encoding runs inside saveSvo's callback and reads poll_.servoModel at the moment it is
    // called.
    const ReplaceResult result = saveSvo(replacement, block_, [this] {
        params::collectForModel(poll_.servoModel, editor_, block_);
    });
    // The error box is shown before the outcome is mapped, so the caller does not need to show
    // one.
    if (result != ReplaceResult::Ok) view_.showError(kApplicationTitle, saveErrorText(result, replacement, *chosen));
    return saveOutcome(result);
}

}  // namespace servoprog::flows
