/*
 * fitWindow only computes, and ScreenFit applies its result. The window's Show starts following
 * its screen and places the window. Later signals from the window and its screen refit the size
 * only. fit reads the content size and the scroll bar thickness from the scroll area on each call.
 */
#include "gui/WindowFit.h"

#include <algorithm>

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace servoprog::gui {

WindowFit fitWindow(QSize content, QPoint wanted, QRect available, int scrollBarExtent) {
    // A bar along one side takes room from the other: decided twice, the
    // second time with the bar the first time found.
    bool horizontal = false, vertical = false;
    // Example with content 746 x 612, 740 x 615 available and 12-pixel bars. The first pass finds
    // only the horizontal bar. Its 12 pixels make 624 rows, so the second pass adds the vertical
    // bar, and the window is 740 x 615.
    for (int pass = 0; pass < 2; ++pass) {
        vertical = content.height() + (horizontal ? scrollBarExtent : 0) > available.height();
        horizontal = content.width() + (vertical ? scrollBarExtent : 0) > available.width();
    }
    const QSize size(std::min(content.width() + (vertical ? scrollBarExtent : 0), available.width()),
                     std::min(content.height() + (horizontal ? scrollBarExtent : 0), available.height()));
    // The size never exceeds the area, so each clamp's upper bound is at least its lower bound. A
    // window as wide as the area goes to its left edge.
    const QPoint at(std::clamp(wanted.x(), available.left(), available.left() + available.width() - size.width()),
                    std::clamp(wanted.y(), available.top(), available.top() + available.height() - size.height()));
    return {QRect(at, size), horizontal, vertical};
}

ScreenFit::ScreenFit(QWidget* window, QScrollArea* area) : QObject(window), window_(window), area_(area) {
    window_->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // Show comes before the window appears on the screen.
    if (watched == window_ && event->type() == QEvent::Show) {
        // The native window may not exist before the first show, so screenChanged is connected
        // only once.
        if (!watchingWindow_ && window_->windowHandle() != nullptr) {
            watchingWindow_ = true;
            connect(window_->windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
                followScreen(screen);
                fit(Place::Keep);
            });
        }
        followScreen(window_->screen());
        fit(Place::Move);
    }
    // Returning false lets the window still receive the Show.
    return false;
}

void ScreenFit::followScreen(QScreen* screen) {
    // Only the current screen's area changes trigger a refit.
    disconnect(screenArea_);
    if (screen == nullptr) return;
    // A new resolution, scale or panel changes the available area.
    screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit(Place::Keep); });
}

void ScreenFit::fit(Place place) {
    QScreen* screen = window_->screen();
    if (screen == nullptr || area_->widget() == nullptr) return;
    // One thickness, taken from the vertical bar, serves both directions.
    const int barExtent = area_->verticalScrollBar()->sizeHint().width();
    const WindowFit fit = fitWindow(area_->widget()->size(), window_->pos(), screen->availableGeometry(), barExtent);
    window_->setFixedSize(fit.geometry.size());
    if (place == Place::Move) window_->move(fit.geometry.topLeft());
}

}  // namespace servoprog::gui
