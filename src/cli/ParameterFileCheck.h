// A parameter file named on the command line, checked before any device is
// opened, so that a file that is no parameter file ends the command first.
#pragma once

#include <string>

#include "core/files/SettingsDocument.h"

namespace servoprog::cli {

// Reads `path` as Open would; throws CliExit(kExitUsage) with Open's message
// when it is no parameter file (missing, not a regular file, not 95 bytes).
void requireParameterFile(const std::string& path);

// The same for a settings document (.json); returns it.
files::SettingsDocument requireSettingsDocument(const std::string& path);

}  // namespace servoprog::cli
