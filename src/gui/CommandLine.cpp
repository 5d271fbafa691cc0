/*
 * Turns argv into a CommandLine, or ends the process: --help and --version print and exit 0, while
 * a stray positional argument or a bad --timeout prints a reason to stderr and exits 2. An unset
 * --device falls back to devices::defaultDeviceUri(). An unset --timeout keeps the struct's
 * default.
 */
#include "gui/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>

#include "devices/DeviceFactory.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::gui {

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programs digital hobby servos through a USB HID adapter."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("Adapter to use: hid (the first free one), hid:path=PATH, hid:serial=SERIAL, sim[:options] "
                       "or unix:PATH (default $SERVOPROG_DEVICE, else hid)."),
        QStringLiteral("URI"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Longest wait for an adapter reply, in ms (default 5000)."),
                                     QStringLiteral("MS"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window after start-up to FILE.png and exit."),
                                        QStringLiteral("FILE.png"));
    parser.addOptions({version, device, timeout, screenshot});
    // process() exits on --help and on unknown options itself, so the code below sees only known
    // options.
    parser.process(arguments);

    if (parser.isSet(version)) {
        // %.*s prints exactly kVersion.size() characters, so the version view needn't end in a
        // NUL.
        std::printf("servoprog %.*s\n", int(build::kVersion.size()), build::kVersion.data());
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "servoprog: unexpected argument '%s'\n",
                     qPrintable(parser.positionalArguments().first()));
        std::exit(2);
    }

    CommandLine line;
    line.deviceUri = parser.isSet(device) ? parser.value(device).toStdString() : devices::defaultDeviceUri();
    if (parser.isSet(timeout)) {
        bool ok = false;
        const uint ms = parser.value(timeout).toUInt(&ok);
        // toUInt fails on empty, signed, non-numeric or out-of-range text; zero parses but is
        // refused separately.
        if (!ok || ms == 0) {
            std::fprintf(stderr, "servoprog: --timeout needs a positive number of milliseconds, not '%s'\n",
                         qPrintable(parser.value(timeout)));
            std::exit(2);
        }
        line.timeoutMs = ms;
    }
    // This is empty when --screenshot is not given.
    line.screenshotPath = parser.value(screenshot);
    return line;
}

}  // namespace servoprog::gui
