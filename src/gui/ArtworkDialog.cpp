// Background of the firmware confirmation dialog: a plain dark grey surface
// with a thin dark blue frame, 442 x 196.
#include <QPainter>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"

namespace servoprog::gui::artwork {

QPixmap confirmDialogBackground() {
    QImage image = canvas(442, 196);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0x3A, 0x3A, 0x3C));
    p.setPen(QPen(QColor(0x1C, 0x2C, 0x5A), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, 440, 194));
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace servoprog::gui::artwork
