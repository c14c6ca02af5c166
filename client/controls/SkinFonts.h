#pragma once
// Font names the windows were designed with ("MS Shell Dlg", "宋体", ...) resolve to installed
// fonts that carry the Chinese glyphs.
#include <QFont>
#include <QString>

// Installs the substitutions once per process; later calls do nothing.
void InstallFontSubstitutes();

// A font of that face and point size, with the substitutions installed.
QFont SkinFont(const QString& face, int pointSize, bool bold = false);

// A width in pixels that the windows were laid out with for their 9-point font, for the font
// given: scaled by the width of an ideograph, 12 pixels in that font, so that a column or pane
// keeps its proportion to the text in it.
int FontScaledWidth(int pixels, const QFont& font);
