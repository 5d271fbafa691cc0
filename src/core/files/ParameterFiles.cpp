/*
 * Runs the Open and Save commands. Open asks the view for a file, reads it with readSvo into the
 * shared 95-byte parameter block and fills the editor from that block for the servo model in the
 * poll state. Save asks for a name and gives saveSvo a callback that collects the editor's values
 * into the block for that same model.
 */
#include "files/ParameterFiles.h"

#include <filesystem>

#include "files/SvoFile.h"
#include "params/Codecs.h"

namespace servoprog::files {

namespace fs = std::filesystem;

namespace {
// Falls back to the chosen text as given when no absolute path can be formed.
std::string fullPath(const std::string& chosen) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(chosen), ec);
    return ec ? chosen : absolute.string();
}
}  // namespace

void ParameterFiles::imgOpenClick() {
    const auto chosen = view_.askOpenFile(OpenFilter::ServoConfig);
    if (!chosen) return;
    if (readSvo(*chosen, block_) != SvoResult::Ok) {
        view_.showError(kAppTitle, "Cannot open file " + fullPath(*chosen) + ".");
        return;
    }
    // The model of the moment decides: the file does not say which servo it came from.
    params::showForModel(poll_.ServoModel, editor_, block_.data());
}

void ParameterFiles::imgSaveClick() {
    const auto chosen = view_.askSaveFile();
    if (!chosen) return;
    const SvoResult result =
        saveSvo(*chosen, block_, [this] { params::collectForModel(poll_.ServoModel, editor_, block_.data()); });
    switch (result) {
    case SvoResult::Ok:
    case SvoResult::CannotOpen:
        break;
    case SvoResult::CannotCreate:
        view_.showError(kAppTitle, "Cannot create file " + fullPath(*chosen) + ".");
        break;
    case SvoResult::CannotWrite:
        view_.showError(kAppTitle, "Cannot write file " + fullPath(*chosen) + ".");
        break;
    }
}

}  // namespace servoprog::files
