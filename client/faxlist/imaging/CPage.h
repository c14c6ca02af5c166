#pragma once

#include <QRect>
#include <QString>

class QPainter;

// One printed page of the printing kit: places bitmap files in rectangles measured in inches from
// the top-left corner of the page's drawing rectangle (the printable area).
class CPage
{
public:
    CPage(const QRect& rcDraw, QPainter* pDC);

    // Stretches the whole BMP file over the rectangle; false when nothing could be drawn.
    bool PrintBitmap(double dTop, double dLeft, double dBottom, double dRight, const QString& strBmpPath);

private:
    QRect m_rcDraw;
    QPainter* m_pDC;
};
