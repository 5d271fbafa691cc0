// servoprog: the window. Start-up creates the main window Form1 (which runs
// its FormCreate), then the hidden confirmation dialog Form2, then runs the
// event loop until the main window closes.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "CommandLine.h"
#include "ConfirmDialog.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "devices/DeviceFactory.h"

namespace {

using servoprog::gui::kApplicationTitle;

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
    // The command line is read before the window system is touched, so
    // --help and --version work without a display.
    servoprog::gui::CommandLine line;
    {
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("servoprog"));
        line = servoprog::gui::parseCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("servoprog"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
    servoprog::gui::installFontSubstitutions();
    const bool interactive = line.screenshotPath.isEmpty();

    try {
        servoprog::gui::TForm1 form1(
            servoprog::devices::makeDeviceController(line.deviceUri, {line.timeoutMs}));
        servoprog::gui::TForm2 form2(&form1);
        form1.setConfirmDialog(&form2);
        form1.show();

        if (!interactive) {
            QTimer::singleShot(kScreenshotDelayMs, &form1, [&] {
                const bool saved = form1.grab().save(line.screenshotPath, "PNG");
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
