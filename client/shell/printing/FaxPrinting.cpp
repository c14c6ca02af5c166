#include "FaxPrinting.h"

#include "CPage.h"
#include "CTiffPageDib.h"
#include "CommonFiles.h"
#include "DIBSection.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

int PrintFaxFile(const QString& file, QPrinter& printer)
{
    CTiffPageDib tiff;
    if (!IsPathExist(file))
        return 0;
    const int nPages = tiff.ReadPages(file);
    if (nPages < 1)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // The painter's origin is the top-left corner of the printable area.
    const QRect rcDraw(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    for (int p = 1; p <= nPages; ++p) {
        if (p > 1)
            printer.newPage();
        // A page that cannot be read or written leaves its sheet empty; the others still print.
        const QString bmp = CreateTimeStampFile(QStringLiteral(".bmp"));
        if (bmp.isEmpty())
            continue;
        DIBSection dib;
        if (tiff.LoadPage(dib, p - 1) && tiff.WriteBmp(bmp, dib)) {
            const QSizeF inches = tiff.GetPrintSize();
            CPage page(rcDraw, &painter);
            page.PrintBitmap(0, 0, inches.height(), inches.width(), bmp);
        }
        QFile::remove(bmp);
    }
    painter.end();
    return nPages;
}
