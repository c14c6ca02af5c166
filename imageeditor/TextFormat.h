#pragma once
// The text style the text tool and its dialog share: effect flags (1 bold, 2 italic, 4 underline,
// 8 strike-out), the cell height in pixels, the character set and the face name (at most 31
// characters).
#include <QFont>
#include <QString>
#include <cstdint>

struct TextFormat {
    enum : uint32_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    static constexpr int kMinHeight = 1;
    static constexpr int kMaxHeight = 1638;

    uint32_t flags = 0;
    int height = 20;
    uint8_t charSet = 0;
    QString face = QString::fromUtf8("宋体");
};

// The font of the style: height in pixels, weight 700 for bold else 400, italic, underline and
// strike-out by the flags.
QFont CreateTextFont(const TextFormat& format);
