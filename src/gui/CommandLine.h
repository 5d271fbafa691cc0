// The command line of servoprog.
#pragma once

#include <optional>
#include <string>

#include <QStringList>

namespace servoprog::gui {

struct CommandLine {
    std::string deviceUri;     // --device, else $SERVOPROG_DEVICE, else hid
    unsigned timeoutMs = 5000;  // --timeout
    QString screenshotPath;     // --screenshot: render the window there and exit
};

// Parses the arguments (argv[0] first). Exits the process for --help and
// --version; on a bad argument prints the reason and exits with status 2.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace servoprog::gui
