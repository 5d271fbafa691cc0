// Keeping the fixed-size window inside its screen. The window is drawn at
// one size (746 x 612); on a screen whose available area at the current
// scale is smaller, the window takes the size it can have there and its
// content scrolls, so every part of it can still be reached, and it is moved
// so that it lies wholly on the screen.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRect>

class QScreen;
class QScrollArea;
class QWidget;

namespace servoprog::gui {

struct WindowFit {
    QRect geometry;              // the window's place, inside the available area
    bool horizontalBar = false;  // the content scrolls sideways
    bool verticalBar = false;    // the content scrolls up and down
};

// Where a window showing `content` goes when it would be at `wanted`, on a
// screen whose available area is `available`; scroll bars are
// `scrollBarExtent` pixels thick. Where there is room, the window is the
// content's size; where there is not, it is as large as the area and scrolls.
// It is moved no further than it must be to lie inside the area.
WindowFit fitWindow(QSize content, QPoint wanted, QRect available, int scrollBarExtent);

// Fits `window`, whose content is the widget of `area`, to its screen when it
// is shown; later, when the screen's area or scale changes, or the window
// goes to another screen, its size follows. Moving the window is then left
// to the user, who may be dragging it.
class ScreenFit : public QObject {
public:
    ScreenFit(QWidget* window, QScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Place { Move, Keep };
    void fit(Place place);
    void followScreen(QScreen* screen);

    QWidget* window_;
    QScrollArea* area_;
    bool watchingWindow_ = false;
    QMetaObject::Connection screenArea_;
};

}  // namespace servoprog::gui
