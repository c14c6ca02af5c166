#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Where the printing kit places one bitmap file: the painter of the printed page, the destination
// rectangle in its device units and the BMP file.
struct CPrintRegion
{
    QPainter* pDC = nullptr;
    QRect rect;
    QString strFileName;
};
