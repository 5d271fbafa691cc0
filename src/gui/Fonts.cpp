#include "gui/Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>

namespace servoprog::gui {

void installFontSubstitutions() {
    static const bool done = [] {
#ifdef SERVOPROG_EMBEDDED_FONTS
        // The Windows program carries Liberation Sans; the substitution below
        // makes it Arial's stand-in where Arial is not installed (wine).
        const QDir fonts(QStringLiteral(":/fonts"));
        for (const QString& file : fonts.entryList(QDir::Files)) {
            QFontDatabase::addApplicationFont(fonts.filePath(file));
        }
#endif
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QFont arial(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

}  // namespace servoprog::gui
