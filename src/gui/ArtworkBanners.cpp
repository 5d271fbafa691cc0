// The top and bottom banners and the maker's mark.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"
#include "gui/Fonts.h"

namespace servoprog::gui::artwork {

// The mark is drawn in a 100-unit frame centred on c. The outer ring's radius of 50 becomes size /
// 2, so size 60 gives a mark 60 pixels across. save() and restore() hand the painter back to the
// caller unchanged.
void drawMakerMark(QPainter& p, QPointF c, qreal size) {
    p.save();
    p.translate(c);
    p.scale(size / 100.0, size / 100.0);
    // Outer ring.
    QRadialGradient ring(QPointF(-15, -20), 70);
    ring.setColorAt(0, QColor(0xD8, 0x2A, 0x2A));
    ring.setColorAt(1, QColor(0x7A, 0x10, 0x10));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(QPointF(0, 0), 50, 50);
    p.setBrush(colors::kInk);
    p.drawEllipse(QPointF(0, 0), 40, 40);
    // A single-arm servo horn on its hub, turned as if in motion, with the
    // arm's adjustment holes; a short arc marks its sweep.
    p.setPen(QPen(QColor(0xD8, 0x2A, 0x2A), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree: the sweep starts at 100 degrees and runs 70
    // degrees counter-clockwise, to 170.
    p.drawArc(QRectF(-31, -31, 62, 62), 100 * 16, 70 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colors::kText);
    p.save();
    p.rotate(-35);
    QPainterPath arm;
    // The arm narrows from the hub's 20-unit width to a round 10-unit tip centred at (0, -30). The
    // path then closes around the lower half of the hub circle.
    arm.moveTo(-10, 0);
    arm.lineTo(-5, -30);
    arm.arcTo(QRectF(-5, -35, 10, 10), 180, -180);
    arm.lineTo(10, 0);
    arm.arcTo(QRectF(-10, -10, 20, 20), 0, -180);
    arm.closeSubpath();
    p.drawPath(arm);
    p.setBrush(colors::kInk);
    // This draws three holes along the turned arm, at y -12, -19.5 and -27.
    for (int hole = 0; hole < 3; ++hole) p.drawEllipse(QPointF(0, -12 - hole * 7.5), 2.2, 2.2);
    p.restore();
    p.setBrush(colors::kText);
    p.drawEllipse(QPointF(0, 0), 13, 13);
    p.setBrush(colors::kInk);
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.restore();
}

QPixmap topBanner(const QString& version) {
    QImage image = canvas(760, 230);
    QPainter p(&image);
    smooth(p);

    QLinearGradient bg(0, 0, 0, 230);
    bg.setColorAt(0.0, QColor(0x22, 0x20, 0x24));
    bg.setColorAt(0.4, QColor(0x18, 0x17, 0x1A));
    bg.setColorAt(1.0, QColor(0x10, 0x0F, 0x11));
    p.fillRect(image.rect(), bg);

    // A few slanted red strokes to the right of the title.
    p.setPen(Qt::NoPen);
    // The five 16-wide parallelograms sit 34 apart, each leaning 60 left over 82 rows. Their alpha
    // falls 150, 125, 100, 75, 50; for i 0 the stroke runs from x 470..486 at the top to 410..426
    // at the bottom.
    for (int i = 0; i < 5; ++i) {
        QColor c = colors::kRed;
        c.setAlpha(150 - i * 25);
        p.setBrush(c);
        const qreal x = 470 + i * 34;
        QPolygonF stroke;
        stroke << QPointF(x, 0) << QPointF(x + 16, 0) << QPointF(x - 44, 82) << QPointF(x - 60, 82);
        p.drawPolygon(stroke);
    }
    // The fade is opaque up to x 420 and clear at 640. Since the fill starts at 300, the strokes'
    // left ends vanish before reaching the title.
    QLinearGradient fade(420, 0, 640, 0);
    fade.setColorAt(0, QColor(0x1C, 0x1B, 0x1F, 255));
    fade.setColorAt(1, QColor(0x1C, 0x1B, 0x1F, 0));
    p.fillRect(QRectF(300, 0, 340, 82), fade);

    drawMakerMark(p, QPointF(60, 42), 60);

    p.setPen(colors::kText);
    p.setFont(arial(30, true));
    p.drawText(QPointF(104, 46), QStringLiteral("Program Software"));
    p.setPen(colors::kMuted);
    QFont sub = arial(13);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(sub);
    p.drawText(QPointF(106, 68), QStringLiteral("DIGITAL SERVO PROGRAMMER"));

    // Version mark, right-aligned within the visible 746 pixels.
    const QString mark = QStringLiteral("v") + version;
    QFont vf = arial(12, true);
    p.setFont(vf);
    // The pill is the text's width plus 10 pixels either side, with its right edge held at 730.
    const qreal w = QFontMetricsF(vf).horizontalAdvance(mark) + 20;
    const QRectF pill(730 - w, 26, w, 22);
    p.setPen(QPen(colors::kRed, 1.2));
    p.setBrush(QColor(0x2A, 0x12, 0x12));
    p.drawRoundedRect(pill, 11, 11);
    p.setPen(colors::kText);
    p.drawText(pill, Qt::AlignCenter, mark);

    // A bezel around the status log (x 32..705, y 88..217 of the banner).
    p.setPen(QPen(QColor(0x3A, 0x36, 0x3A), 1));
    p.setBrush(QColor(0x0C, 0x0B, 0x0D));
    // The bezel lies 3.5 pixels outside the log's area on every side. The half-pixel offsets put
    // its 1-pixel outline on pixel centres.
    p.drawRoundedRect(QRectF(28.5, 84.5, 681, 137), 4, 4);
    p.setPen(QPen(colors::kRed, 2));
    p.drawLine(QPointF(0, 229), QPointF(760, 229));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap bottomBanner(const QString& makerName, const QString& makerAddress) {
    QImage image = canvas(760, 37);
    QPainter p(&image);
    smooth(p);
    QLinearGradient bg(0, 0, 0, 37);
    bg.setColorAt(0.0, QColor(0x6E, 0x12, 0x12));
    bg.setColorAt(1.0, QColor(0x3E, 0x08, 0x08));
    p.fillRect(image.rect(), bg);
    p.setPen(QColor(0x9A, 0x2A, 0x2A));
    p.drawLine(0, 1, 760, 1);

    // x 8 is the window's left edge; the indicator takes x 16..41.
    drawMakerMark(p, QPointF(62, 20), 20);
    p.setPen(colors::kText);
    p.setFont(arial(12, true));
    p.drawText(QRectF(80, 2, 360, 35), Qt::AlignVCenter | Qt::AlignLeft, makerName);
    p.setPen(QColor(0xE8, 0xC8, 0xC8));
    p.setFont(arial(12));
    p.drawText(QRectF(440, 2, 300, 35), Qt::AlignVCenter | Qt::AlignRight, makerAddress);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace servoprog::gui::artwork
