/*
 * Converts a rectangle in inches to device pixels, using the resolution of the painter's device,
 * and lets PrintDibFile draw the BMP there.
 */
#include "CPage.h"

#include "CPrintRegion.h"
#include "DibFile.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

CPage::CPage(const QRect& rcDraw, QPainter* pDC) : m_rcDraw(rcDraw), m_pDC(pDC)
{
}

bool CPage::PrintBitmap(double dTop, double dLeft, double dBottom, double dRight, const QString& strBmpPath)
{
    if (!m_pDC || !m_pDC->device())
        return false;
    const double dDpiX = m_pDC->device()->logicalDpiX();
    const double dDpiY = m_pDC->device()->logicalDpiY();
    auto deviceX = [&](double dInches) { return m_rcDraw.left() + static_cast<int>(std::lround(dInches * dDpiX)); };
    auto deviceY = [&](double dInches) { return m_rcDraw.top() + static_cast<int>(std::lround(dInches * dDpiY)); };
    CPrintRegion region;
    region.pDC = m_pDC;
    // QRect's second corner is inclusive, hence the - 1: from 1 to 2 inches at 300 dpi covers
    // offsets 300 to 599, so neighbouring rectangles share no pixel.
    region.rect = QRect(QPoint(deviceX(dLeft), deviceY(dTop)), QPoint(deviceX(dRight) - 1, deviceY(dBottom) - 1));
    region.strFileName = strBmpPath;
    return PrintDibFile(region) != 0;
}
