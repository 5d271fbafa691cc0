#include "gui/ApplicationIdentity.h"

#include <QApplication>
#include <QIcon>

#include "gui/Artwork.h"
#include "gui/MainWindow.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::gui {
namespace {

QString appId() { return QString::fromUtf8(build::kAppId.data(), qsizetype(build::kAppId.size())); }

// The icon the package installs under the application id, where the desktop
// has it; else the same drawing, painted at the sizes window managers ask for.
QIcon applicationIcon() {
    QIcon painted;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) painted.addPixmap(artwork::applicationIcon(size));
    return QIcon::fromTheme(appId(), painted);
}

}  // namespace

void setApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("servoprog"));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
    // Desktops find the desktop file, and so the name and icon to show for the
    // window (Wayland's app id), by this name: <id>.desktop.
    QGuiApplication::setDesktopFileName(appId());
    QApplication::setWindowIcon(applicationIcon());
}

}  // namespace servoprog::gui
