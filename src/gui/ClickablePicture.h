// A picture element (topBanner, makerLink, ...): shows a pixmap, or nothing for a hot
// spot, and reports mouse presses and clicks. A click is a left-button press
// and release inside the element, as the original pictures' OnClick. A hot
// spot that takes the keyboard focus (a web link) is clicked by Space, Enter
// or Return too.
#pragma once

#include <QLabel>

namespace servoprog::gui {

class ClickablePicture : public QLabel {
    Q_OBJECT
public:
    explicit ClickablePicture(QWidget* parent = nullptr);

signals:
    void pressed(Qt::MouseButton button);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool leftDown_ = false;
};

}  // namespace servoprog::gui
