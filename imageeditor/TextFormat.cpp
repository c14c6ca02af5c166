/*
 * Turns the text style into a Qt font, flag by flag.
 */
#include "TextFormat.h"

QFont CreateTextFont(const TextFormat& format)
{
    QFont font(format.face);
    // Qt takes only pixel sizes above zero, so height 0 becomes 1.
    font.setPixelSize(std::max(1, format.height));
    font.setWeight((format.flags & TextFormat::Bold) ? QFont::Bold : QFont::Normal);
    font.setItalic(format.flags & TextFormat::Italic);
    font.setUnderline(format.flags & TextFormat::Underline);
    font.setStrikeOut(format.flags & TextFormat::StrikeOut);
    return font;
}
