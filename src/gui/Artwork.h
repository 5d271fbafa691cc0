// The window's pictures, painted at start-up at the sizes the layout expects:
// banners, page backgrounds, the connection icons and the application's icon.
#pragma once

#include <QPixmap>
#include <QString>

namespace servoprog::gui::artwork {

// 760 x 230: maker's mark, the program's title and the version mark. The
// status log covers x 32..705, y 88..217 of it.
QPixmap topBanner(const QString& version);

// 760 x 37: a dark red strip with the maker's name and web address.
QPixmap bottomBanner(const QString& makerName, const QString& makerAddress);

// 760 x 377, shown stretched over the 765 x 350 standard page: a heading,
// the dark control panel, the support button at (408, 0) 201 x 41 of the page
// and the band behind the command column.
QPixmap standardPage();

// 760 x 370, shown unscaled on the compact page: heading, dark panel and a
// technical-support mark.
QPixmap compactPage();

// 32 x 32: a USB plug with a tick (connected) or a cross (no adapter).
QPixmap connectedIcon();
QPixmap notConnectedIcon();

// size x size: the application's icon, the drawing of the desktop icon.
QPixmap applicationIcon(int size);

// 442 x 196: the confirmation dialog's dark grey surface with a dark blue frame.
QPixmap confirmDialogBackground();

}  // namespace servoprog::gui::artwork
