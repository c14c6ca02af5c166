#pragma once
// Pictures drawn with one colour left out: skin pieces with their key colour, seals and stamped
// texts with their white.
#include <QImage>
#include <QRgb>

// A 32-bit copy of the image in which every pixel of the colour (its alpha ignored) is fully
// transparent; the others keep their colour and alpha.
QImage WithColorTransparent(const QImage& image, QRgb color);
