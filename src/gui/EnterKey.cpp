/*
 * Makes Enter and Return act on buttons and drop-down lists. One filter object is installed per
 * control; it turns the key into a click or opens the popup, and lets every other event through.
 */
#include "gui/EnterKey.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>

namespace servoprog::gui {
namespace {

class EnterKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The Enter key on the numeric keypad carries the keypad modifier, so it still counts;
        // with Shift, Ctrl or Alt held, the key passes on untouched.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            button->animateClick();
            return true;
        }
        if (auto* list = qobject_cast<QComboBox*>(watched)) {
            list->showPopup();
            return true;
        }
        return false;
    }
};

}  // namespace

// The filter is parented to its control, so it is deleted together with it.
void actOnEnter(QWidget* control) { control->installEventFilter(new EnterKeyFilter(control)); }

}  // namespace servoprog::gui
