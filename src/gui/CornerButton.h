// The command column's corner button: a rounded rectangle with a vertical grey
// gradient, a dark outline and light centred text. Not latching. It takes the
// keyboard focus; its shortcut presses it for a moment, as a click does.
#pragma once

#include <QAbstractButton>

namespace servoprog::gui {

class CornerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CornerButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {80, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

}  // namespace servoprog::gui
