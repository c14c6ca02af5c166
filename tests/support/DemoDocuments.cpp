/*
 * Makes TIFF files in memory as byte vectors. Drawn pages go through DrawnPage, which paints and
 * reduces them to two colours, while Fax takes its images from FaxPages::MakePage; both end in
 * WritePages. The TIFF reader and writer work on paths, so bytes pass through a temporary
 * directory that is removed on return. A file that cannot be written or read back gives an empty
 * result.
 */
#include "DemoDocuments.h"

#include "FaxPages.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace DemoDocuments {

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 2200;

Bytes WritePages(const std::vector<QImage>& pages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    if (!FaxPages::WriteTiff(path, pages))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// One page drawn in black on white by draw, made bilevel (index 0 white, 1 black) as the TIFF
// writer takes it.
Bytes DrawnPage(const std::function<void(QPainter&)>& draw)
{
    QImage drawing(kWidth, kHeight, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    {
        // The painter must be destroyed before the image is converted, so that the drawing is
        // finished.
        QPainter painter(&drawing);
        draw(painter);
    }
    // Thresholding turns the grey edges of smoothed text plainly black or white, without a dither
    // pattern.
    return WritePages(
        {drawing.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, Qt::ThresholdDither)});
}

QFont Font(int pixels, bool bold)
{
    QFont font;
    // Sized in pixels, so the text fits the fixed rectangles whatever the screen's resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

Bytes Fax(int pages, int seed)
{
    std::vector<QImage> images;
    // Seed 2 with three pages passes 20, 21 and 22; numbers stay distinct between seeds up to ten
    // pages.
    for (int page = 0; page < pages; ++page)
        images.push_back(FaxPages::MakePage(kWidth, 1100, seed * 10 + page));
    return WritePages(images);
}

Bytes TextPage(const QString& title, const QString& lines)
{
    return DrawnPage([&](QPainter& painter) {
        painter.setPen(QPen(Qt::black, 6));
        painter.setFont(Font(110, true));
        painter.drawText(QRect(100, 150, kWidth - 200, 200), Qt::AlignCenter, title);
        painter.drawLine(100, 400, kWidth - 100, 400);
        painter.setFont(Font(60, false));
        painter.drawText(QRect(150, 480, kWidth - 300, kHeight - 600), Qt::AlignLeft | Qt::AlignTop, lines);
    });
}

Bytes HeaderFooter(const QString& header, const QString& footer)
{
    return DrawnPage([&](QPainter& painter) {
        painter.setPen(QPen(Qt::black, 4));
        painter.setFont(Font(50, true));
        painter.drawText(QRect(80, 30, kWidth - 160, 70), Qt::AlignLeft | Qt::AlignVCenter, header);
        painter.drawLine(80, 110, kWidth - 80, 110);
        painter.drawLine(80, kHeight - 110, kWidth - 80, kHeight - 110);
        painter.setFont(Font(40, false));
        // With a height of 2200 the line lies at 2090 and the footer text between 2100 and 2170.
        painter.drawText(QRect(80, kHeight - 100, kWidth - 160, 70), Qt::AlignRight | Qt::AlignVCenter, footer);
    });
}

int PageCount(const Bytes& tiff)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("count.tif"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(tiff.data()), qint64(tiff.size())) != qint64(tiff.size()))
        return 0;
    // Closing flushes the buffered bytes, which ReadTiff needs as it opens the path itself.
    file.close();
    return int(FaxPages::ReadTiff(path).size());
}

} // namespace DemoDocuments
