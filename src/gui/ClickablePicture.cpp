/*
 * A QLabel that turns raw input into two signals: pressed, with its button, on every mouse press,
 * and clicked. clicked fires when a left press is released inside the element, or on an unrepeated
 * Space, Return or Enter with no modifier but the keypad one. leftDown_ ties each release to the
 * press before it.
 */
#include "gui/ClickablePicture.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace servoprog::gui {

ClickablePicture::ClickablePicture(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ClickablePicture::mousePressEvent(QMouseEvent* event) {
    leftDown_ = event->button() == Qt::LeftButton;
    emit pressed(event->button());
    event->accept();
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the rectangle, or one after a right press, is no click.
    const bool click = leftDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    leftDown_ = false;
    event->accept();
    if (click) emit clicked();
}

void ClickablePicture::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!activates || event->isAutoRepeat() || (event->modifiers() & ~Qt::KeypadModifier)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

}  // namespace servoprog::gui
