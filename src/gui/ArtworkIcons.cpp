// The connection indicator: a USB plug with a green tick or a red cross. The
// 32 x 32 icon is shown centred in a 25 x 25 element, so everything that must
// be seen lies within its middle 25 pixels.
#include <QPainterPath>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"

namespace servoprog::gui::artwork {
namespace {

void drawPlug(QPainter& p) {
    p.setPen(Qt::NoPen);
    // Prongs, body, cable.
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    p.drawRect(QRectF(9.5, 5, 2.5, 6));
    p.drawRect(QRectF(15, 5, 2.5, 6));
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawRoundedRect(QRectF(7, 10, 13, 12), 2, 2);
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(11.5, 22, 4, 6));
}

QPixmap icon(bool connected) {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    smooth(p);
    drawPlug(p);
    const QPointF c(21, 20.5);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.2));
    p.setBrush(connected ? QColor(0x2E, 0xA0, 0x43) : QColor(0xD0, 0x24, 0x24));
    p.drawEllipse(c, 5.8, 5.8);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (connected) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-3, 0));
        tick.lineTo(c + QPointF(-0.8, 2.4));
        tick.lineTo(c + QPointF(3.2, -2.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
    }
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace

QPixmap connectedIcon() { return icon(true); }
QPixmap notConnectedIcon() { return icon(false); }

}  // namespace servoprog::gui::artwork
