/*
 * Checks parameter files before a device is opened by reading them with the same readers Open
 * uses. A failed read becomes a usage exit carrying Open's error text.
 */
#include "cli/ParameterFileCheck.h"

#include <array>
#include <cstdint>

#include "cli/CommandRegistry.h"
#include "core/files/SvoFile.h"
#include "core/flows/ParameterFiles.h"
#include "core/text/PathText.h"

namespace servoprog::cli {

void requireParameterFile(const std::string& path) {
    // The scratch buffer only receives the file's bytes; nothing but the read result is used.
    std::array<std::uint8_t, files::kSvoSize> scratch{};
    const files::SvoRead read = files::readSvo(text::pathFromText(path), scratch);
    if (read.result != files::SvoRead::Ok) throw CliExit(kExitUsage, flows::openErrorText(read, path));
}

files::SettingsDocument requireSettingsDocument(const std::string& path) {
    files::DocumentRead read = files::readSettingsDocument(text::pathFromText(path));
    if (read.result != files::DocumentRead::Ok) throw CliExit(kExitUsage, flows::openErrorText(read, path));
    // The document is moved out of the local read result instead of copied.
    return std::move(read.document);
}

}  // namespace servoprog::cli
