// Backgrounds of the two parameter pages. Both are drawn in page coordinates
// (the page is 765 x 350; the window shows x 0..744, y 0..345 of it).
#include <QLinearGradient>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"
#include "gui/Fonts.h"

namespace servoprog::gui::artwork {
namespace {

constexpr QSizeF kPage{765, 350};

// A page heading: a red bar and the title in capitals.
void drawHeading(QPainter& p, QPointF at, const QString& title) {
    p.setPen(Qt::NoPen);
    p.setBrush(colors::kRed);
    p.drawRect(QRectF(at.x(), at.y() + 2, 4, 20));
    QFont f = arial(15, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(f);
    p.setPen(colors::kText);
    p.drawText(QPointF(at.x() + 12, at.y() + 18), title);
}

void drawBackground(QPainter& p) {
    QLinearGradient bg(0, 0, 0, kPage.height());
    bg.setColorAt(0, QColor(0x26, 0x1B, 0x18));
    bg.setColorAt(1, QColor(0x1C, 0x14, 0x12));
    p.fillRect(QRectF(QPointF(0, 0), kPage), bg);
    // The band behind the command column (column at x 630..735, y 30..343).
    p.fillRect(QRectF(622, 0, kPage.width() - 622, kPage.height()), colors::kBand);
    p.setPen(QPen(colors::kRed, 2));
    p.drawLine(QPointF(622, 0), QPointF(622, kPage.height()));
    p.setPen(colors::kMuted);
    QFont f = arial(11, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(f);
    p.drawText(QRectF(630, 6, 105, 20), Qt::AlignCenter, QStringLiteral("COMMANDS"));
}

void drawPanel(QPainter& p, const QRectF& r) {
    p.setPen(QPen(colors::kEdge, 1));
    p.setBrush(colors::kPanelDark);
    p.drawRoundedRect(r, 5, 5);
}

void drawSupportButton(QPainter& p, const QRectF& r) {
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, QColor(0xC2, 0x2A, 0x2A));
    face.setColorAt(1, QColor(0x7E, 0x12, 0x12));
    p.setPen(QPen(QColor(0x3A, 0x08, 0x08), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 5, 5);
    // A question mark in a ring, then the caption.
    const QPointF c(r.left() + 20, r.center().y());
    p.setPen(QPen(colors::kText, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 9, 9);
    p.setFont(arial(13, true));
    p.drawText(QRectF(c.x() - 9, c.y() - 9, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
    p.drawText(QRectF(r.left() + 34, r.top(), r.width() - 40, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("TECHNICAL SUPPORT"));
}

}  // namespace

QPixmap standardPage() {
    // Drawn at 760 x 377 and shown stretched over the page: paint in page
    // coordinates through the inverse of that stretch.
    QImage image = canvas(760, 377);
    QPainter p(&image);
    smooth(p);
    p.scale(760.0 / kPage.width(), 377.0 / kPage.height());
    drawBackground(p);
    drawHeading(p, QPointF(14, 12), QStringLiteral("BASIC PARAMETERS"));
    drawSupportButton(p, QRectF(410, 5, 197, 32));
    drawPanel(p, QRectF(12, 44, 600, 296));
    // Divider between the slider column and the switches.
    p.setPen(QPen(colors::kEdge, 1));
    p.drawLine(QPointF(344, 54), QPointF(344, 330));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap compactPage() {
    QImage image = canvas(760, 370);
    QPainter p(&image);
    smooth(p);
    drawBackground(p);
    drawHeading(p, QPointF(14, 12), QStringLiteral("BASIC PARAMETERS"));
    drawPanel(p, QRectF(12, 44, 600, 296));
    // The technical-support mark (no hot spot on this page).
    const QRectF badge(408, 264, 190, 58);
    p.setPen(QPen(colors::kEdge, 1));
    p.setBrush(QColor(0x22, 0x1A, 0x19));
    p.drawRoundedRect(badge, 5, 5);
    drawMakerMark(p, QPointF(badge.left() + 24, badge.center().y()), 30);
    p.setPen(colors::kText);
    p.setFont(arial(12, true));
    p.drawText(QRectF(badge.left() + 46, badge.top() + 9, 140, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TECHNICAL SUPPORT"));
    p.setPen(colors::kMuted);
    p.setFont(arial(11));
    p.drawText(QRectF(badge.left() + 46, badge.top() + 29, 140, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Compact servo series"));
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace servoprog::gui::artwork
