#pragma once
// Colour-space conversions between RGB and HLS on the 0..240 scale (hue 0 and 240 red, 80 green,
// 160 blue). The Ex pair works on HLS packed as hue | luminance << 8 | saturation << 16 with the
// skin's own float arithmetic; the plain pair is the rounded integer conversion of the desktop's
// colour dialogs.
#include "SkinColor.h"

class CColor {
public:
    virtual ~CColor() = default;

    static COLORREF HLSToRGB(quint16 hue, quint16 luminance, quint16 saturation);
    static void RGBToHLS(COLORREF color, quint16& hue, quint16& luminance, quint16& saturation);

    static COLORREF HLSToRGBEx(quint32 hls);
    static quint32 RGBToHLSEx(COLORREF color);
};

constexpr quint32 PackHLS(int hue, int luminance, int saturation)
{
    return quint32(hue & 0xFF) | quint32(luminance & 0xFF) << 8 | quint32(saturation & 0xFF) << 16;
}
