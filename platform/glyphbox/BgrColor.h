#pragma once
// Colours as the page image library and its callers store them: 0x00BBGGRR words (red in the low
// byte), and their conversion to and from Qt's 0xAARRGGBB words.
#include <QRgb>

#include <cstdint>

// The opaque Qt colour of a 0x00BBGGRR word (its high byte is ignored).
QRgb RgbOfColor(uint32_t color);
// The 0x00BBGGRR word of a Qt colour (its alpha is dropped).
uint32_t ColorOfRgb(QRgb rgb);
