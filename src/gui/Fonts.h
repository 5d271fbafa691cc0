// The window's fonts. The design uses Arial and MS Sans Serif; on Linux Arial
// comes from Liberation Sans through fontconfig, and MS Sans Serif is mapped
// to Arial here so no bitmap font of another shape sneaks in. The Windows
// program has Liberation Sans inside, for systems without Arial.
#pragma once

#include <QFont>

namespace servoprog::gui {

// Registers the substitutions once per process; safe to call again.
void installFontSubstitutions();

// Arial at a pixel height.
QFont arial(int pixelSize, bool bold = false);

// The window's default font (MS Sans Serif, 11 px).
QFont windowFont();

}  // namespace servoprog::gui
