/*
 * Builds fonts whose missing faces fall back to CJK ones, and scales designed pixel widths to the
 * font in use.
 */
#include "SkinFonts.h"
#include <QFontMetrics>
#include <QStringList>

void InstallFontSubstitutes()
{
    static const bool installed = [] {
        const QStringList cjk = {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};
        for (const char* face : {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma", "SimSun", "NSimSun",
                                 "宋体", "新宋体", "微软雅黑", "Microsoft YaHei"})
            QFont::insertSubstitutions(QString::fromUtf8(face), cjk);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont SkinFont(const QString& face, int pointSize, bool bold)
{
    // Done here so that callers need no set-up call before their first font.
    InstallFontSubstitutes();
    QFont font(face, pointSize);
    font.setBold(bold);
    return font;
}

int FontScaledWidth(int pixels, const QFont& font)
{
    constexpr int kDesignedIdeographWidth = 12;
    const int ideograph = QFontMetrics(font).horizontalAdvance(QChar(0x4E2D));
    // Half the divisor is added to round to nearest: 50 pixels with a 15-pixel ideograph give 756
    // / 12 = 63.
    return (pixels * ideograph + kDesignedIdeographWidth / 2) / kDesignedIdeographWidth;
}
