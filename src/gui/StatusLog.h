// The status log statusLog: plain lines, newest last, on a dark background.
#pragma once

#include <QPlainTextEdit>

namespace servoprog::gui {

class StatusLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusLog(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    // Deletes the last line and appends `line`.
    void replaceLastLine(const QString& line);
    // The flows run off the GUI thread, so the event loop is free to paint: a
    // request is enough, and the many of a firmware transfer (one per line)
    // come together into one paint.
    void requestRepaint();
    QStringList lines() const;
};

}  // namespace servoprog::gui
