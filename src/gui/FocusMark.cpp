/*
 * Draws a focus ring around the control that has keyboard focus, and only while the keyboard is in
 * use. FocusMark watches each tracked control through an event filter. Focus changes, key presses
 * and mouse presses update the shared keyboardInUse_ flag, and markIfFocused then moves a single
 * FocusRing onto the control or hides it. The ring starts hidden and keyboardInUse_ starts false,
 * so nothing is marked until a key or Tab is used.
 */
#include "gui/FocusMark.h"

#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>

#include "gui/ArtworkPaint.h"

namespace servoprog::gui {
namespace {

// QFocusFrame follows its control as it moves, resizes, hides or changes
// parent, and keeps to a band of two pixels around it; only the drawing is
// the window's own.
class FocusRing : public QFocusFrame {
public:
    explicit FocusRing(QWidget* parent) : QFocusFrame(parent) { setObjectName(QStringLiteral("focusMark")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(artwork::colors::kFocus, 2.0));
        p.setBrush(Qt::NoBrush);
        // Inset by one pixel so the two-pixel pen stays inside the frame's band and is not
        // clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

// Other reasons, such as window activation or the window's first focus, leave keyboardInUse_ as it
// is.
bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

}  // namespace

FocusMark::FocusMark(QWidget* window) : QObject(window), ring_(new FocusRing(window)) { ring_->hide(); }

void FocusMark::track(QWidget* control) { control->installEventFilter(this); }

QWidget* FocusMark::marked() const { return ring_ ? ring_->widget() : nullptr; }

void FocusMark::markIfFocused(QWidget* control) {
    // ring_ is a QPointer, so it turns null if the ring is deleted before this object.
    if (!ring_) return;
    const bool mark = keyboardInUse_ && control->hasFocus();
    ring_->setWidget(mark ? control : nullptr);
    ring_->setVisible(mark);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr) return false;
    switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (isKeyboardReason(reason)) keyboardInUse_ = true;
            if (reason == Qt::MouseFocusReason) keyboardInUse_ = false;
            markIfFocused(control);
            break;
        }
        case QEvent::FocusOut:
            // hasFocus() is false by now, so the ring is taken down; a FocusOut from a control the
            // ring is not around changes nothing.
            if (ring_ && ring_->widget() == control) markIfFocused(control);
            break;
        case QEvent::KeyPress:
            keyboardInUse_ = true;
            markIfFocused(control);
            break;
        case QEvent::MouseButtonPress:
            keyboardInUse_ = false;
            markIfFocused(control);
            break;
        default: break;
    }
    // Never consumes the event, so the controls still handle their keys, clicks and focus.
    return false;
}

}  // namespace servoprog::gui
