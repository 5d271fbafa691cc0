#include "gui/StatusLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/Fonts.h"
#include "gui/ScrollBarStyle.h"

namespace servoprog::gui {

StatusLog::StatusLog(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(arial(11));
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: #2A2A2A; color: white; border: none;"
                                 " selection-background-color: #6b1d1d; }") +
                  darkScrollBarRules());
    // A stop of the window's Tab order: Tab leaves it instead of typing a tab,
    // so the keyboard is never caught here.
    setTabChangesFocus(true);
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
