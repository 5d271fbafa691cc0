// The application's icon, painted from the same drawing as the desktop icon
// the package installs (packaging/linux/servoprog.svg): a hobby servo seen
// from above, its horn on the output spline, its three-wire lead ending in
// the servo plug. Painted on a 128 x 128 grid and scaled to the size asked.
#include <QLinearGradient>
#include <QPainterPath>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"

namespace servoprog::gui::artwork {
namespace {

// The gradient runs from the rectangle's top edge to its bottom edge, so stop 0 colours the top
// and stop 1 the bottom, whatever the rectangle's x.
QLinearGradient vertical(QRectF over, QColor top, QColor bottom) {
    QLinearGradient g(over.topLeft(), over.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Each wire is a cubic curve from the case's lower edge at y 80 to the plug's left side at x 94.
// Their ends at y 106, 111 and 116 fan out to roughly match the plug's pins at y 105, 110 and 115.
void drawLead(QPainter& p) {
    // Ground, supply, signal.
    struct Wire {
        QPointF from, c1, c2, to;
        QColor colour;
    };
    const Wire wires[]{{{70, 80}, {70, 104}, {78, 110}, {94, 106}, QColor(0x6b, 0x3f, 0x22)},
                       {{76, 80}, {76, 100}, {82, 104}, {94, 111}, QColor(0xc8, 0x30, 0x2a)},
                       {{82, 80}, {82, 96}, {86, 100}, {94, 116}, QColor(0xf2, 0xa3, 0x1b)}};
    // With no brush, drawPath only strokes each curve. A brush would also fill the area between
    // the open curve and its chord.
    p.setBrush(Qt::NoBrush);
    for (const Wire& w : wires) {
        QPainterPath path(w.from);
        path.cubicTo(w.c1, w.c2, w.to);
        p.setPen(QPen(w.colour, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }
}

void drawPlug(QPainter& p) {
    const QRectF plug(92, 98, 30, 24);
    p.setPen(QPen(QColor(0x0b, 0x0b, 0x0b), 1.5));
    p.setBrush(vertical(plug, QColor(0x3a, 0x3a, 0x3a), QColor(0x15, 0x15, 0x15)));
    p.drawRoundedRect(plug, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x4a, 0x4a));
    p.drawRoundedRect(QRectF(112, 101, 7, 18), 1.5, 1.5);
    p.setBrush(QColor(0xc9, 0xa2, 0x27));
    for (qreal y : {105.0, 110.0, 115.0}) p.drawEllipse(QPointF(115.5, y), 1.8, 1.8);
}

void drawCase(QPainter& p) {
    // Mounting ears with their holes.
    p.setPen(QPen(QColor(0x15, 0x21, 0x2f), 1.5));
    // The ears span x 4..20 and 100..116 and are drawn first, so the body (x 16..104) covers their
    // inner edges.
    p.setBrush(QColor(0x2a, 0x3f, 0x5a));
    p.drawRoundedRect(QRectF(4, 38, 16, 28), 3, 3);
    p.drawRoundedRect(QRectF(100, 38, 16, 28), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0e, 0x16, 0x20));
    p.drawEllipse(QPointF(11, 52), 3.2, 3.2);
    p.drawEllipse(QPointF(109, 52), 3.2, 3.2);

    const QRectF body(16, 24, 88, 58);
    p.setPen(QPen(QColor(0x15, 0x21, 0x2f), 2));
    p.setBrush(vertical(body, QColor(0x3f, 0x5a, 0x7a), QColor(0x1f, 0x30, 0x47)));
    p.drawRoundedRect(body, 8, 8);
    p.setPen(Qt::NoPen);
    // At alpha 46 of 255 this white strip only lightens the gradient beneath it.
    p.setBrush(QColor(255, 255, 255, 46));  // a highlight along the top
    p.drawRoundedRect(QRectF(22, 30, 76, 4), 2, 2);

    // A little chip: the servo is a digital one.
    const QColor chip(0x9f, 0xc4, 0xea, 217);
    p.setBrush(chip);
    p.drawRoundedRect(QRectF(76, 44, 16, 16), 2, 2);
    p.setPen(QPen(chip, 2));
    for (qreal x : {80.0, 84.0, 88.0}) {
        p.drawLine(QPointF(x, 40), QPointF(x, 44));
        p.drawLine(QPointF(x, 60), QPointF(x, 64));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x30, 0x47));
    p.drawRoundedRect(QRectF(80, 48, 8, 8), 1, 1);
}

void drawHorn(QPainter& p) {
    const QColor edge(0x87, 0x92, 0xa2);
    const QPointF spline(42, 53);
    p.save();
    p.translate(spline);
    // Translating to the spline, rotating and translating back turns the arm 28 degrees
    // counter-clockwise about (42, 53). The arm spans x 8..76, so the spline stays at its middle.
    p.rotate(-28);
    p.translate(-spline);
    const QRectF arm(8, 46, 68, 14);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(vertical(arm, Qt::white, QColor(0xd9, 0xde, 0xe5)));
    p.drawRoundedRect(arm, 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    for (qreal x : {16.0, 23.0, 61.0, 68.0}) p.drawEllipse(QPointF(x, 53), 1.8, 1.8);
    // The hub and spline are drawn after restore(), unrotated, so their vertical gradient stays
    // upright over the turned arm.
    p.restore();
    const QRectF hub(31, 42, 22, 22);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(vertical(hub, Qt::white, QColor(0xd9, 0xde, 0xe5)));
    p.drawEllipse(hub);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5b, 0x66, 0x76));
    p.drawEllipse(spline, 4, 4);
}

}  // namespace

// The layers are drawn back to front: the lead, then the plug over the wire ends, then the case
// over the wire starts, then the horn. At size 32 the scale is 0.25, so the body's 88 x 58 becomes
// 22 x 14.5.
QPixmap applicationIcon(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    smooth(p);
    p.scale(size / 128.0, size / 128.0);
    drawLead(p);
    drawPlug(p);
    drawCase(p);
    drawHorn(p);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace servoprog::gui::artwork
