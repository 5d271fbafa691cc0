// The window's scroll bars: 12 pixels wide, a grey handle on a dark track and
// no arrow buttons. The status log wears them, and so does the window itself
// when a small screen makes it scroll.
#pragma once

#include <QString>

namespace servoprog::gui {

// Style sheet rules for the QScrollBars of the widget that takes them.
inline QString darkScrollBarRules() {
    return QStringLiteral(
        "QScrollBar:vertical { background: #232323; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #555555; min-height: 20px; border-radius: 3px; margin: 2px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QScrollBar:horizontal { background: #232323; height: 12px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #555555; min-width: 20px; border-radius: 3px; margin: 2px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");
}

}  // namespace servoprog::gui
