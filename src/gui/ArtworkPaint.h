// Small painting helpers shared by the artwork files; the layout fills its
// panels with the same palette.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace servoprog::gui::artwork {

// The palette of the window's pictures.
namespace colors {
inline const QColor kInk{0x12, 0x11, 0x14};        // deepest background
inline const QColor kPanel{0x23, 0x18, 0x15};      // the panel behind the pages
inline const QColor kPanelDark{0x17, 0x12, 0x12};  // control panels on the pages
inline const QColor kBand{30, 29, 34};             // behind the command column
inline const QColor kRed{0xB0, 0x1E, 0x1E};
inline const QColor kText{0xF2, 0xF2, 0xF2};
inline const QColor kMuted{0x9A, 0x94, 0x92};
inline const QColor kEdge{0x45, 0x38, 0x35};
inline const QColor kFocus{0xE0, 0x48, 0x48};      // the keyboard focus mark: kRed, lighter
}  // namespace colors

// A transparent canvas with antialiased painting.
inline QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline void smooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The maker's mark: a servo horn in a ring, `size` pixels across.
void drawMakerMark(QPainter& p, QPointF centre, qreal size);

}  // namespace servoprog::gui::artwork
