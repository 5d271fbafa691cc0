// The window's Tab order. It follows the order a reader takes the window in:
// the parameter page's left column top to bottom (the sliders, then the
// lost-signal list), its right column (the check boxes, then the level
// fields row by row), the compact page's controls, the command column from
// Read to Exit, the status log, and the two web links. Controls that are
// hidden (the other page, the support link on the compact page) or disabled
// are passed over.
#pragma once

#include <QList>

class QWidget;

namespace servoprog::gui {

class EditorPages;
struct MainWindowWidgets;

QList<QWidget*> keyboardOrder(const MainWindowWidgets& widgets, const EditorPages& pages);

// Sets the Tab order of the window that holds `order`.
void applyKeyboardOrder(const QList<QWidget*>& order);

}  // namespace servoprog::gui
