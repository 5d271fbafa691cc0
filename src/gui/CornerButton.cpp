#include "gui/CornerButton.h"

#include <QLinearGradient>
#include <QPainter>

#include "gui/Fonts.h"

namespace servoprog::gui {
namespace {

// Greys of the column's default button look (equal red, green and blue).
constexpr int kTopGrey = 80;
constexpr int kBottomGrey = 48;
constexpr int kOutlineGrey = 34;
constexpr int kTextGrey = 224;
constexpr int kDisabledTextGrey = 120;
constexpr qreal kRadius = 3.0;

QColor grey(int level) { return QColor(level, level, level); }

}  // namespace

CornerButton::CornerButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(arial(14, true));
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    // A stop of the Tab order; Space clicks it. The focus mark is drawn
    // around it by FocusMark, so the face itself looks the same with the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void CornerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Hover lifts the face a little, a press turns the gradient over.
    int top = kTopGrey, bottom = kBottomGrey;
    if (isEnabled() && hovered_) {
        top += 14;
        bottom += 10;
    }
    if (isDown()) std::swap(top, bottom);

    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0.0, grey(top));
    face.setColorAt(1.0, grey(bottom));
    p.setPen(QPen(grey(kOutlineGrey), 1.0));
    p.setBrush(face);
    p.drawRoundedRect(r, kRadius, kRadius);

    p.setPen(grey(isEnabled() ? kTextGrey : kDisabledTextGrey));
    p.setFont(font());
    p.drawText(rect().translated(0, isDown() ? 1 : 0), Qt::AlignCenter, text());
}

void CornerButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CornerButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace servoprog::gui
