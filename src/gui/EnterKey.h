// Enter and Return act on a control as Space does: a command or a check box
// is clicked (pressed for a moment, as a shortcut presses it), a drop-down
// list opens. The window has no default button that Enter would otherwise
// reach.
#pragma once

class QWidget;

namespace servoprog::gui {

// For a button (command, check box) or a drop-down list.
void actOnEnter(QWidget* control);

}  // namespace servoprog::gui
