// The keyboard focus mark: a ring in the window's red drawn around the
// control that has the keyboard focus, in front of the page behind it.
//
// It shows while the keyboard is in use: after Tab, Shift+Tab or a key press
// in a control. A mouse click puts it away until the keyboard is used again,
// and the focus the window gives its first control as it opens shows none,
// so the window looks as it always has until a key is pressed. The controls'
// own drawing stays as it is.
#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace servoprog::gui {

class FocusMark : public QObject {
public:
    // The mark of the controls of `window`.
    explicit FocusMark(QWidget* window);

    // Marks `control` when it has the keyboard focus.
    void track(QWidget* control);

    // The control the mark is around now, or nullptr (tests).
    QWidget* marked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markIfFocused(QWidget* control);

    QPointer<QFocusFrame> ring_;
    bool keyboardInUse_ = false;
};

}  // namespace servoprog::gui
