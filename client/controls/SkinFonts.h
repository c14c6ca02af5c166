#pragma once
// Font names the windows were designed with ("MS Shell Dlg", "宋体", ...) resolve to installed
// fonts that carry the Chinese glyphs.
#include <QFont>
#include <QString>

// Installs the substitutions once per process; later calls do nothing.
void InstallFontSubstitutes();

// A font of that face and point size, with the substitutions installed.
QFont SkinFont(const QString& face, int pointSize, bool bold = false);
