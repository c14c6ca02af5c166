/*
 * Answers skin colour indices from constants, except index 0, which follows the stored profile
 * value.
 */
#include "SkinColor.h"
#include "CColor.h"
#include "SkinProfile.h"

COLORREF GetSkinColor(int index)
{
    switch (index) {
    case 0: {
        const QVariant stored = SkinProfile::Value(SkinProfile::kBaseColorKey);
        bool ok = false;
        const uint value = stored.toUInt(&ok);
        // An absent or non-numeric value falls back to the HLS default.
        return stored.isValid() && ok ? COLORREF(value) : CColor::HLSToRGB(217, 105, 200);
    }
    case 2:
        return 0xFF00FF;
    case 3:
        // Red is the low byte: red 145, green 182, blue 127.
        return 0x7FB691;
    default:
        return 0;
    }
}
