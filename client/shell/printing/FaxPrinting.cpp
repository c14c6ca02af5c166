#include "FaxPrinting.h"

#include "CPage.h"
#include "CTiffPageDib.h"
#include "CommonFiles.h"
#include "DIBSection.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <vector>

int PrintFaxFile(const QString& file, QPrinter& printer)
{
    CTiffPageDib tiff;
    if (!IsPathExist(file))
        return 0;
    const int nPages = tiff.ReadPages(file);
    // The print dialog leaves the pages the user chose in the printer; without a choice every page prints.
    const QPageRanges chosen = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    std::vector<int> pages;
    for (int p = 1; p <= nPages; ++p)
        if (chosen.isEmpty() || chosen.contains(p))
            pages.push_back(p);
    if (pages.empty())
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // The painter's origin is the top-left corner of the printable area.
    const QRect rcDraw(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        // A page that cannot be read or written leaves its sheet empty; the others still print.
        const QString bmp = CreateTimeStampFile(QStringLiteral(".bmp"));
        if (bmp.isEmpty())
            continue;
        DIBSection dib;
        if (tiff.LoadPage(dib, pages[i] - 1) && tiff.WriteBmp(bmp, dib)) {
            const QSizeF inches = tiff.GetPrintSize();
            CPage page(rcDraw, &painter);
            page.PrintBitmap(0, 0, inches.height(), inches.width(), bmp);
        }
        QFile::remove(bmp);
    }
    painter.end();
    return static_cast<int>(pages.size());
}
