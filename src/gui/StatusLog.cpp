#include "gui/StatusLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/Fonts.h"

namespace servoprog::gui {

StatusLog::StatusLog(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(arial(11));
    setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: #2A2A2A; color: white; border: none;"
        " selection-background-color: #6b1d1d; }"
        "QScrollBar:vertical { background: #232323; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #555555; min-height: 20px; border-radius: 3px; margin: 2px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QScrollBar:horizontal { background: #232323; height: 12px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #555555; min-width: 20px; border-radius: 3px; margin: 2px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
}

void StatusLog::appendLine(const QString& line) {
    appendPlainText(line);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void StatusLog::replaceLastLine(const QString& line) {
    if (document()->isEmpty()) {
        appendLine(line);
    } else {
        // With no wrapping a line is a block: overwrite the last block's text.
        QTextCursor cursor(document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

void StatusLog::requestRepaint() {
    viewport()->update();
}

QStringList StatusLog::lines() const {
    if (document()->isEmpty()) return {};
    return toPlainText().split(QLatin1Char('\n'));
}

}  // namespace servoprog::gui
