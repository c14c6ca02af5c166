/*
 * Converts colours between RGB and HLS with two separate sets of arithmetic. The integer pair
 * rounds most steps and uses HueToLevel and LevelToByte, while the Ex pair works in floats, cuts
 * results down to whole bytes and uses Channel. Results of the two differ, pure red having hue 0
 * in one and 240 in the other, so they are not interchangeable.
 */
#include "CColor.h"

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// One channel of the integer conversion: the hue picks where between the two magic levels the
// channel lies; every step rounds to the nearest integer.
int HueToLevel(int low, int high, int hue)
{
    // One wrap is enough because callers shift the hue by at most a third of the circle.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    // Rising sixth of the circle: low 0, high 240 and hue 20 give (4800 + 20) / 40 = 120.
    if (hue < kHlsMax / 6)
        return low + ((high - low) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return high;
    if (hue < kHlsMax * 2 / 3)
        return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return low;
}

int LevelToByte(int level) { return (level * kRgbMax + kHlsMax / 2) / kHlsMax; }

quint8 TruncByte(float v) { return quint8(int(v)); }

float Channel(float x, float m1, float m2)
{
    if (x > 360.0f)
        x -= 360.0f;
    else if (x < 0.0f)
        x += 360.0f;
    float v;
    if (x < 60.0f)
        v = m1 + (m2 - m1) * x / 60.0f;
    else if (x < 180.0f)
        v = m2;
    else if (x < 240.0f)
        v = m1 + (m2 - m1) * (240.0f - x) / 60.0f;
    else
        v = m1;
    return v * 255.0f;
}

} // namespace

COLORREF CColor::HLSToRGB(quint16 hue, quint16 luminance, quint16 saturation)
{
    const int h = hue, l = luminance, s = saturation;
    if (s == 0) {
        // Greys are cut down, not rounded: luminance 120 gives 127, where LevelToByte would give
        // 128.
        const int grey = l * kRgbMax / kHlsMax;
        return RGB(grey, grey, grey);
    }
    // The luminance is the midpoint of low and high. Luminance 120 with saturation 240 gives high
    // 240 and low 0, the widest spread.
    const int high = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                      : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int low = 2 * l - high;
    return RGB(LevelToByte(HueToLevel(low, high, h + kHlsMax / 3)), LevelToByte(HueToLevel(low, high, h)),
               LevelToByte(HueToLevel(low, high, h - kHlsMax / 3)));
}

void CColor::RGBToHLS(COLORREF color, quint16& hue, quint16& luminance, quint16& saturation)
{
    hue = luminance = saturation = 0;
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int max = qMax(r, qMax(g, b)), min = qMin(r, qMin(g, b));
    luminance = quint16(((max + min) * kHlsMax + kRgbMax) / (2 * kRgbMax));
    // Leaving here also keeps the divisions below from a zero divisor, since delta, sum and 2 *
    // kRgbMax - sum are positive once the channels differ.
    if (max == min) {
        hue = kHlsMax * 2 / 3;   // no hue: the desktop's conversion reports blue's
        return;
    }
    const int delta = max - min;
    const int sum = max + min;
    saturation = quint16(luminance <= kHlsMax / 2 ? (delta * kHlsMax + sum / 2) / sum
                                                  : (delta * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum));
    const int dr = ((max - r) * (kHlsMax / 6) + delta / 2) / delta;
    const int dg = ((max - g) * (kHlsMax / 6) + delta / 2) / delta;
    const int db = ((max - b) * (kHlsMax / 6) + delta / 2) / delta;
    int h;
    // Red is tested first and wins a tie: magenta (255, 0, 255) gives 0 - 40 = -40, which wraps to
    // 200.
    if (r == max)
        h = db - dg;
    else if (g == max)
        h = kHlsMax / 3 + dr - db;
    else
        h = kHlsMax * 2 / 3 + dg - dr;
    if (h < 0)
        h += kHlsMax;
    if (h > kHlsMax)
        h -= kHlsMax;
    hue = quint16(h);
}

COLORREF CColor::HLSToRGBEx(quint32 hls)
{
    const float s = float(hls >> 16 & 0xFF) / 240.0f;
    const float l = float(hls >> 8 & 0xFF) / 240.0f;
    // The hue byte becomes degrees, so 160 turns into 240, which is blue.
    const float h = float(hls & 0xFF) * 360.0f / 240.0f;
    if (s == 0.0f) {
        const quint8 grey = TruncByte(l * 255.0f);
        return RGB(grey, grey, grey);
    }
    const float m2 = l <= 0.5f ? l + l * s : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    return RGB(TruncByte(Channel(h + 120.0f, m1, m2)), TruncByte(Channel(h, m1, m2)),
               TruncByte(Channel(h - 120.0f, m1, m2)));
}

// Grey gets hue 0 here, not the 160 of RGBToHLS. Truncation makes a round trip lossy: grey 127 has
// luminance 119, which converts back to 126.
quint32 CColor::RGBToHLSEx(COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int max = qMax(r, qMax(g, b)), min = qMin(r, qMin(g, b));
    const float delta = float(max - min);
    const float sum = float(max + min);
    const float l = sum / 510.0f;
    float hue = 0.0f, s = 0.0f;
    if (max != min) {
        const float dr = float(max - r) / delta;
        const float dg = float(max - g) / delta;
        const float db = float(max - b) / delta;
        s = l <= 0.5f ? delta / sum : delta / (510.0f - sum);
        // Later tests win when two channels share the maximum.
        if (r == max)
            hue = (db + 6.0f - dg) * 60.0f;
        if (g == max)
            hue = (dr + 2.0f - db) * 60.0f;
        if (b == max)
            hue = (dg + 4.0f - dr) * 60.0f;
        if (hue > 360.0f)
            hue -= 360.0f;
    }
    return quint32(TruncByte(hue * 240.0f / 360.0f)) | quint32(TruncByte(l * 240.0f)) << 8 |
           quint32(TruncByte(s * 240.0f)) << 16;
}
