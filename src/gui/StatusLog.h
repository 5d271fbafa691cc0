// The status log cxm1: plain lines, newest last, on a dark background.
#pragma once

#include <QPlainTextEdit>

namespace servoprog::gui {

class StatusLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusLog(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    // Deletes the last line and appends `line`; the log is repainted at once,
    // because the caller may be holding the event loop (firmware transfer).
    void replaceLastLine(const QString& line);
    void repaintNow();
    QStringList lines() const;
};

}  // namespace servoprog::gui
