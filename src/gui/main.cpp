// servoprog: the window. Start-up creates the main window (which runs
// its start), then the hidden confirmation dialog, then runs the
// event loop until the main window closes.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "gui/ApplicationIdentity.h"
#include "gui/CommandLine.h"
#include "gui/ConfirmDialog.h"
#ifdef SERVOPROG_DEVICE_CHANGE_FILTER
#include "gui/DeviceChangeFilter.h"
#endif
#include "gui/Fonts.h"
#include "gui/MainWindow.h"
#include "core/flows/Controller.h"
#include "core/crypto/TXAes.h"
#include "devices/DeviceFactory.h"
#include "core/files/NewFile.h"
#include "core/firmware/FirmwareKey.h"

namespace {

using servoprog::kApplicationTitle;

// Long enough for the first pumps and a poll tick, so a simulated adapter and
// its servo show in the picture.
constexpr int kScreenshotDelayMs = 1500;

bool canShowDialogs() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// An exception that leaves start-up is shown, and ends the application.
int startupFailed(const QString& message, bool interactive) {
    std::fprintf(stderr, "servoprog: %s\n", qPrintable(message));
    if (interactive && canShowDialogs()) {
        QMessageBox::critical(nullptr, QString::fromLatin1(kApplicationTitle), message, QMessageBox::Ok);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A save past the file-size limit then fails with its error box instead of ending the window.
    servoprog::files::letWritesFailAtTheFileSizeLimit();
    // The command line is read before the window system is touched, so
    // --help and --version work without a display.
    servoprog::gui::CommandLine line;
    {
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("servoprog"));
        line = servoprog::gui::parseCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    servoprog::gui::setApplicationIdentity();
    servoprog::gui::installFontSubstitutions();
    const bool interactive = line.screenshotPath.isEmpty();

    try {
        // The cipher's notifier below calls into the window; it is taken back
        // after the window, whose end stops the worker that may call it.
        struct ForgetCipherNotifier {
            ~ForgetCipherNotifier() { servoprog::crypto::TXAes::setDefaultMessageNotifier({}); }
        } forgetCipherNotifier;
        servoprog::gui::MainWindow form1(
            servoprog::devices::makeDeviceController(line.deviceUri, {line.timeoutMs}));
        servoprog::gui::ConfirmDialog form2(&form1);
        // The firmware files' key may be replaced for the session, as servoctl allows.
        if (const auto key = servoprog::firmware::firmwareKeyFromEnvironment()) {
            form1.controller().setFirmwareKey(*key);  // no job has run yet: the loop has not started
        }
        // The cipher component's own complaints (an unsupported key length)
        // appear in a message box with an OK button only. They come from the
        // firmware update on the window's worker thread: the box is shown on
        // the GUI thread while the update waits.
        servoprog::crypto::TXAes::setDefaultMessageNotifier([&form1](std::string_view text, std::string_view caption) {
            const QString boxCaption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
            const QString boxText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            form1.runModal([&form1, boxCaption, boxText] {
                QMessageBox::critical(&form1, boxCaption, boxText, QMessageBox::Ok);
            });
        });
        form1.setConfirmDialog(&form2);
#ifdef SERVOPROG_DEVICE_CHANGE_FILTER
        servoprog::gui::DeviceChangeFilter deviceChanges([&form1] { form1.pumpDevices(); });
        app.installNativeEventFilter(&deviceChanges);
#endif
        form1.show();

        if (!interactive) {
            QTimer::singleShot(kScreenshotDelayMs, &form1, [&] {
                // All of the window, also what a small screen scrolls out of view.
                const bool saved = form1.picture().save(line.screenshotPath, "PNG");
                if (!saved) std::fprintf(stderr, "servoprog: cannot write %s\n", qPrintable(line.screenshotPath));
                QApplication::exit(saved ? 0 : 1);
            });
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        return startupFailed(QString::fromUtf8(e.what()), interactive);
    } catch (...) {
        return startupFailed(QString(), interactive);
    }
}
