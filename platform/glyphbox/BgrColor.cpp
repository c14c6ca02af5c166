/*
 * Swaps red and blue between the two word layouts: 0x000000FF becomes 0xFFFF0000, and turns back
 * into 0x000000FF.
 */
#include "BgrColor.h"

QRgb RgbOfColor(uint32_t color)
{
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

uint32_t ColorOfRgb(QRgb rgb)
{
    return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
           static_cast<uint32_t>(qBlue(rgb)) << 16;
}
