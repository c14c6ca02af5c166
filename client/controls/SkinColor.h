#pragma once
// Colours of the skin as the custom-drawn controls exchange them: 0x00BBGGRR, red in the low byte,
// so that the packed values and the HLS arithmetic on them stay as the controls were designed.
#include <QColor>
#include <QtGlobal>

using COLORREF = quint32;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int(c >> 8 & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int(c >> 16 & 0xFF); }

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The skin colour table: 0 the user's base colour (profile value clrBase in Settings/SystemColor,
// read on every call), 2 magenta, the transparent key of every skin bitmap, 3 a fixed accent;
// any other index 0.
COLORREF GetSkinColor(int index);
