/*
 * Prints three one-page fax TIFFs into one PDF and measures the result with pdfinfo and pdfimages.
 * Each page goes from the TIFF reader to a DIB, from there to a BMP file, and through CPage onto a
 * painter that all pages share. The painter has to end before the PDF is read.
 */
#include "CPage.h"
#include "CTiffPageDib.h"
#include "DIBSection.h"
#include "FaxPages.h"
#include "PdfTools.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fax pages printed one by one through BMP files into a PDF printer: each page's picture takes the
// size in inches that its width and line resolution give.
TEST(PagePrintTest, EveryPagePrintsAtTheSizeOfItsWidthAndLines)
{
    QTemporaryDir dir;
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    FaxPages::TiffOptions fine;
    fine.fYRes = 196;
    // A page lying on its side: the pixel counts and the two resolutions change places.
    FaxPages::TiffOptions sideways;
    sideways.fXRes = 196;
    sideways.fYRes = 204;
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath("a.tif"), {FaxPages::MakePage(1728, 1143, 0)}, standard));
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath("b.tif"), {FaxPages::MakePage(1728, 2286, 1)}, fine));
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath("c.tif"), {FaxPages::MakePage(2286, 1728, 2)}, sideways));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    // The rectangle starts at (0, 0) because the painter's own origin is the corner of the
    // printable area.
    const QRect rcDraw(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    bool bFirst = true;
    for (const char* pszName : {"a.tif", "b.tif", "c.tif"}) {
        if (!bFirst) {
            // Starting the painter already opens the first page, so a new one is asked for only
            // from the second picture on.
            ASSERT_TRUE(printer.newPage());
        }
        bFirst = false;
        CTiffPageDib reader;
        ASSERT_EQ(reader.ReadPages(dir.filePath(pszName)), 1);
        DIBSection dib;
        ASSERT_EQ(reader.LoadPage(dib, 0), 1);
        const QString bmp = dir.filePath("page.bmp");
        ASSERT_EQ(reader.WriteBmp(bmp, dib), 1);
        const QSizeF inches = reader.GetPrintSize();
        CPage page(rcDraw, &painter);
        // The height goes before the width.
        EXPECT_TRUE(page.PrintBitmap(0, 0, inches.height(), inches.width(), bmp));
        QFile::remove(bmp);
    }
    painter.end();

    EXPECT_TRUE(RunTool("pdfinfo", {dir.filePath("out.pdf")}).contains(QRegularExpression("Pages:\\s+3\\n")));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines = RunTool("pdfimages", {"-list", dir.filePath("out.pdf")}).split('\n', Qt::SkipEmptyParts);
    // Two heading lines and one line for each picture.
    ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join('\n'));
    struct Expect
    {
        int w, h;
        // The resolution follows from pixels and inches: 1143 lines over 1143 * 11.5 / 1100 =
        // 11.95 inches give 95.7 per inch, and 1728 over 8.4 give 205.7.
        double dInchesW, dInchesH;
    } expected[] = {{1728, 1143, 8.4, 1143 * 11.5 / 1100}, {1728, 2286, 8.4, 11.5}, {2286, 1728, 11.5, 8.4}};
    for (int i = 0; i < 3; ++i) {
        // The object ID fills two columns, number and generation, so the resolutions are fields 12
        // and 13.
        const QStringList f = lines[2 + i].split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(f.size(), 14);
        EXPECT_EQ(f[0].toInt(), i + 1);
        EXPECT_EQ(f[3].toInt(), expected[i].w);
        EXPECT_EQ(f[4].toInt(), expected[i].h);
        // The tool prints whole pixels per inch.
        EXPECT_NEAR(f[12].toDouble(), expected[i].w / expected[i].dInchesW, 0.51) << "page " << i + 1;
        EXPECT_NEAR(f[13].toDouble(), expected[i].h / expected[i].dInchesH, 0.51) << "page " << i + 1;
    }
}

} // namespace
