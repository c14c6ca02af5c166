// Draws the placeholder page that the page viewer shows when a fax file cannot be found: one fine
// fax page (1728 x 2200 at 204 x 196 dpi, CCITT G4) with the outline of a sheet whose lines of
// text are crossed out by a "not available" sign. Nothing but shapes, so that the page needs no
// font on the building machine.
#include "CxImage.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 2200;
constexpr int kXDpi = 204;
constexpr int kYDpi = 196;
// Shown, the page is as long as A4 paper: 2443 square pixels (1728 x 297 / 210) for its 2200 lines.
constexpr double kSquareHeight = 2443;

QImage DrawPage()
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    dc.setRenderHint(QPainter::Antialiasing, false);
    // Drawn on the square-pixel page, so that the ring is round where the page is shown.
    dc.scale(1.0, kHeight / kSquareHeight);

    // A sheet with its top-right corner folded over.
    const int left = 514, top = 700, right = 1214, bottom = 1600, fold = 160;
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - fold, top);
    sheet.lineTo(right, top + fold);
    sheet.lineTo(right, bottom);
    sheet.lineTo(left, bottom);
    sheet.closeSubpath();
    dc.setPen(QPen(Qt::black, 14, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    dc.setBrush(Qt::NoBrush);
    dc.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    dc.drawPath(corner);

    // Lines of text on the sheet.
    dc.setPen(QPen(Qt::black, 18, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 10; ++i) {
        const int y = top + 150 + i * 80;
        const int end = (i % 3 == 2) ? right - 260 : right - 90;
        dc.drawLine(left + 90, y, end, y);
    }

    // The sign over it: a ring with a bar, white behind it so that it stands out of the lines.
    const QPoint centre(kWidth / 2, 1400);
    const int radius = 330;
    dc.setPen(Qt::NoPen);
    dc.setBrush(Qt::white);
    dc.drawEllipse(centre, radius + 30, radius + 30);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(Qt::black, 56));
    dc.drawEllipse(centre, radius, radius);
    const int bar = static_cast<int>(radius * 0.7071);
    dc.drawLine(centre.x() - bar, centre.y() - bar, centre.x() + bar, centre.y() + bar);

    // A frame around the printable area.
    dc.setPen(QPen(Qt::black, 6));
    dc.drawRect(60, 60, kWidth - 121, static_cast<int>(kSquareHeight) - 121);
    dc.end();
    return page.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, Qt::ThresholdDither);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeDefaultPage <target .tif>\n");
        return 2;
    }
    CxImage page;
    page.SetImage(DrawPage(), kXDpi, kYDpi);
    if (!page.Save(QString::fromLocal8Bit(argv[1]), IMAGE_FORMAT_TIF)) {
        std::fprintf(stderr, "MakeDefaultPage: %s\n", qPrintable(page.GetLastError()));
        return 1;
    }
    return 0;
}
