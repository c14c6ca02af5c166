// The document's drawing operations. Each brackets itself, and the shapes set every pixel through
// SetPixel, which brackets itself too: the outermost bracket takes the one undo step. SetPixel
// saves the pixels it reaches into that step; the fill and the text, which change pixels in bulk,
// save the whole page first.
#include "CToviImageDoc.h"

#include "BgrColor.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <cmath>
#include <vector>

// Callers count rows from the top and the image counts them from the bottom, hence the flip: on a
// page 100 pixels high, y 0 reads row 99. There must be a page.
uint32_t CToviImageDoc::PixelAt(int x, int y) const
{
    return m_pImage->GetPixelColor(x, int(m_pImage->GetHeight()) - y - 1);
}

void CToviImageDoc::SetPixel(uint32_t color, int x, int y)
{
    // On a transparent page the transparent colour is refused as ink. Only the low 24 bits are
    // compared.
    if (!m_pImage || (m_pImage->IsTransparent() && m_pImage->GetTransColor() == (color & 0xFFFFFF)))
        return;
    BeginEdit();
    if (x >= 0 && y >= 0 && x < int(m_pImage->GetWidth()) && y < int(m_pImage->GetHeight())) {
        // The old pixel has to be kept before it is overwritten. KeepArea gets the row counted
        // from the top, SetPixelColor the flipped one. Points off the page are dropped here, so
        // the shapes can run over the edge without clipping.
        KeepArea(QRect(x, y, 1, 1), m_pImage->SetKeepsForm(color));
        m_pImage->SetPixelColor(x, int(m_pImage->GetHeight()) - y - 1, color);
    }
    EndEdit();
}

// Sets the pixels across a line at one step of it, sideways for a steep line and up and down for a
// flat one. An odd width is centred (3 gives offsets -1 to 1), an even one leans to the smaller
// coordinate (4 gives -2 to 1).
void CToviImageDoc::DrawSpan(float x, float y, bool steep, uint32_t color, int width)
{
    const int px = int(x + 0.5f), py = int(y + 0.5f);
    for (int i = -(width / 2); i <= (width + 1) / 2 - 1; ++i) {
        if (steep)
            SetPixel(color, px + i, py);
        else
            SetPixel(color, px, py + i);
    }
}

// Steps one pixel at a time along the longer axis and leaves out the end point: (0,0) to (4,2)
// gives (0,0), (1,0), (2,1) and (3,1). A following segment that starts at the end point supplies
// it.
void CToviImageDoc::DrawThickLine(QPoint from, QPoint to, uint32_t color, int width)
{
    BeginEdit();
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    const bool steep = std::abs(dx) < std::abs(dy);
    float sx = 0, sy = 0;
    if (n > 0) {
        sx = float(dx) / float(n);
        sy = float(dy) / float(n);
    }
    float x = float(from.x()), y = float(from.y());
    // Two equal points make n 0; the bound of 1 still draws one span there.
    for (int k = 0; k < std::max(n, 1); ++k) {
        DrawSpan(float(int(x)), float(int(y)), steep, color, width);
        x += sx;
        y += sy;
    }
    EndEdit();
}

void CToviImageDoc::DrawRectangle(QPoint first, QPoint second, uint32_t color)
{
    const int w = g_nLineWidth;
    // Half the width rounded up, so 1 for width 1 and 2 for widths 3 and 4. The horizontal edges
    // are pulled in by this much at both ends.
    const int h = w % 2 == 0 ? w / 2 : (w + 1) / 2;
    const int x1 = first.x(), y1 = first.y(), x2 = second.x(), y2 = second.y();
    BeginEdit();
    DrawThickLine(QPoint(x2 - h, y2), QPoint(x1 + h, y2), color, w);
    DrawThickLine(QPoint(x1, y2), QPoint(x1, y1), color, w);
    DrawThickLine(QPoint(x2 - h, y1), QPoint(x1 + h, y1), color, w);
    // DrawSpan centres an odd width, so its edge moves in by one: with x2 at 20, width 3 covers
    // columns 18 to 20, while width 4 covers 18 to 21.
    const int right = w % 2 == 0 ? x2 : x2 - 1;
    DrawThickLine(QPoint(right, y2), QPoint(right, y1), color, w);
    EndEdit();
}

void CToviImageDoc::FillRectangle(QPoint first, QPoint second, uint32_t color)
{
    BeginEdit();
    // The corners must come in order, top left first, or no row is drawn. Each row is a line of
    // the current width, so neighbouring rows overlap and the fill reaches about half a width
    // above and below.
    for (int y = first.y(); y < second.y(); ++y)
        DrawThickLine(QPoint(first.x(), y), QPoint(second.x(), y), color, g_nLineWidth);
    EndEdit();
}

void CToviImageDoc::DrawEllipse(QPoint first, QPoint second, uint32_t color)
{
    BeginEdit();
    StrokeEllipse(first, second, g_nLineWidth, color);
    EndEdit();
}

// Has no bracket of its own: DrawEllipse and FillEllipse open one around it, without which each
// pixel would be an undo step. The corners may come in any order.
void CToviImageDoc::StrokeEllipse(QPoint first, QPoint second, int width, uint32_t color)
{
    int x1 = std::min(first.x(), second.x()), x2 = std::max(first.x(), second.x());
    int y1 = std::min(first.y(), second.y()), y2 = std::max(first.y(), second.y());
    // Boxes this flat draw nothing, which also keeps rx and ry at 1 or more for the division by rx
    // below.
    if (x2 - x1 <= 1 || y2 - y1 <= 1)
        return;
    // The box grows by half the width because the extra pixels of a thick outline are laid inwards
    // from the traced edge.
    const int h = width / 2;
    x1 -= h;
    y1 -= h;
    x2 += h;
    y2 += h;
    const int rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx2 = double(rx) * rx, ry2 = double(ry) * ry;
    // The trace stands at (x, y) from the centre, y upwards, and heads for (X, Y), the curve's
    // point in the next column. d is 1 along the upper half from left to right and -1 back along
    // the lower half.
    int x = -rx, y = 0, d = 1, X = -rx, Y = 0, M = 0;
    // The trace takes one step per pixel of the outline; the bound only guards the loop.
    for (long steps = 0, limit = 16L * (rx + ry + 2); steps < limit; ++steps) {
        SetPixel(color, cx + x, cy - y);
        for (int i = 1; i < width; ++i) {
            // The angle of the inward normal. At the leftmost point it is a quarter turn, so the
            // sine is 1 and the pixels go right, towards the centre.
            const double t = std::atan2(-ry2 * x, rx2 * y);
            SetPixel(color, cx + x + int(std::sin(t) * i), cy - y + int(std::cos(t) * i));
        }
        if (y == Y && x == X) {
            if (x >= rx)
                d = -1;
            const double u = double(x + d) / rx;
            Y = d * int(ry * std::sqrt(std::max(0.0, 1 - u * u)));
            X += d;
            M = (y + Y) / 2;
        }
        // The column step is taken halfway up the climb. With rx and ry 10 the first target is row
        // 4 and M is 2: two rows up, one column across, two rows up.
        if (y == M && x * d < X * d)
            x += d;
        else if (y != Y)
            y += Y > y ? 1 : -1;
        if (x == -rx && y == 0 && d == -1)
            break;
    }
}

void CToviImageDoc::FillEllipse(QPoint first, QPoint second, uint32_t outline, uint32_t fill)
{
    BeginEdit();
    const int x1 = first.x(), y1 = first.y(), x2 = second.x(), y2 = second.y();
    // 64 bits, since F multiplies four lengths: half axes of 1000 already give 10^12.
    const int64_t a = (x2 - x1) / 2, b = (y2 - y1) / 2;
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const int W = m_pImage ? int(m_pImage->GetWidth()) : 0;
    SetPixel(outline, cx, cy + int(b));
    SetPixel(outline, cx, cy - int(b));
    // F(x, y) = b²x² + a²y² - a²b², below 0 inside. e1, the sum over the column step's and the
    // diagonal step's points, is below 0 when the point between them lies inside, so the column
    // step stays closer to the ellipse; e2 likewise between the diagonal and the row step.
    const auto F = [a, b](int64_t x, int64_t y) { return b * b * x * x + a * a * y * y - a * a * b * b; };
    // One quarter is traced from the top, c columns out and n rows up, and mirrored into the other
    // three.
    int64_t c = 0, n = b;
    while (n > 0) {
        // With a 10 and b 5, the first e1 is F(1,5) + F(1,4) = 25 - 875, below 0, so the trace
        // goes sideways.
        const int64_t e1 = F(c + 1, n) + F(c + 1, n - 1);
        const int64_t e2 = F(c, n - 1) + F(c + 1, n - 1);
        const int64_t before = n;
        if (e1 < 0) {
            ++c;
        } else if (e2 < 0) {
            ++c;
            --n;
        } else {
            --n;
        }
        // Rows are filled only when n changes, so a run of column steps along one row does not
        // repaint it.
        if (n != before) {
            for (int row : {cy + int(n), cy - int(n)})
                for (int x = std::max(0, cx - int(c) + 1); x < std::min(W - 1, cx + int(c) - 1); ++x)
                    SetPixel(fill, x, row);
        }
        SetPixel(outline, cx - int(c), cy + int(n));
        SetPixel(outline, cx + int(c), cy + int(n));
        SetPixel(outline, cx - int(c), cy - int(n));
        SetPixel(outline, cx + int(c), cy - int(n));
    }
    StrokeEllipse(first, second, g_nLineWidth, outline);
    EndEdit();
}

void CToviImageDoc::FloodFill(QPoint start, uint32_t fill, uint32_t replace)
{
    fill &= 0xFFFFFF;
    replace &= 0xFFFFFF;
    // Equal colours must stop here: painted pixels would go on matching and the loop below would
    // never end.
    if (!m_pImage || fill == replace || (m_pImage->IsTransparent() && m_pImage->GetTransColor() == fill))
        return;
    BeginEdit();
    KeepWholePage();
    // The 4-connected area of the colour to replace around the start, filled row span by row span
    // straight in the page's pixels: a whole page is millions of pixels.
    const bool bilevel = (fill == 0 || fill == 0xFFFFFF) && m_pImage->GetImage().format() == QImage::Format_Mono;
    // Apart from the bilevel case the pixels are accessed as 32-bit QRgb, so EditPixels(true) has
    // to hand back such an image.
    QImage& pixels = m_pImage->EditPixels(!bilevel);
    const int W = pixels.width(), H = pixels.height();
    const QRgb from = RgbOfColor(replace), to = RgbOfColor(fill);
    // On a bilevel page index 1 is black and index 0 is white.
    const uint fromIndex = replace == 0 ? 1u : 0u, toIndex = fill == 0 ? 1u : 0u;
    const bool alpha = pixels.format() == QImage::Format_ARGB32;
    const auto matches = [&](int x, int y) {
        if (bilevel)
            return replace == 0 || replace == 0xFFFFFF ? uint(pixels.pixelIndex(x, y)) == fromIndex : false;
        return (reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x] & 0xFFFFFF) == (from & 0xFFFFFF);
    };
    const auto paint = [&](int x, int y) {
        if (bilevel)
            pixels.setPixel(x, y, toIndex);
        else
            reinterpret_cast<QRgb*>(pixels.scanLine(y))[x] = alpha ? to : (to | 0xFF000000u);
    };
    if (start.x() >= 0 && start.y() >= 0 && start.x() < W && start.y() < H && matches(start.x(), start.y())) {
        std::vector<QPoint> stack{start};
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            // A span filled since this seed was pushed may have covered it already.
            if (!matches(p.x(), p.y()))
                continue;
            int left = p.x(), right = p.x();
            while (left > 0 && matches(left - 1, p.y()))
                --left;
            while (right < W - 1 && matches(right + 1, p.y()))
                ++right;
            for (int x = left; x <= right; ++x)
                paint(x, p.y());
            for (int y : {p.y() - 1, p.y() + 1}) {
                if (y < 0 || y >= H)
                    continue;
                for (int x = left; x <= right; ++x) {
                    // One seed for each run is enough, its first pixel: matches at 3, 4, 5, 8 and
                    // 9 push 3 and 8.
                    if (matches(x, y) && (x == left || !matches(x - 1, y)))
                        stack.push_back(QPoint(x, y));
                }
            }
        }
    }
    EndEdit();
}

int CToviImageDoc::DrawTextLine(const QFont& font, uint32_t color, QPoint origin, int line, const QString& text)
{
    if (!m_pImage || font.family().isEmpty())
        return 0;
    const int e = QFontMetrics(font).height();
    const QFontInfo info(font);
    BeginEdit();
    KeepWholePage();
    m_pImage->DrawString(origin.x(), origin.y() + (line + 1) * e, text, color, font.family(), info.pixelSize(),
                         font.bold() ? 700 : 400, font.italic(), font.underline());
    EndEdit();
    return 1;
}

// The point is the stamp's bottom left pixel: a picture 9 high at y 50 covers rows 42 to 50. White
// leaves the page alone, and any other colour only marks where to paint.
void CToviImageDoc::StampBitmap(uint32_t color, QPoint point, const QImage& picture)
{
    if (!m_pImage || picture.isNull())
        return;
    BeginEdit();
    for (int i = 0; i < picture.width(); ++i)
        for (int j = 0; j < picture.height(); ++j)
            if ((picture.pixel(i, picture.height() - 1 - j) & 0xFFFFFF) != 0xFFFFFF)
                SetPixel(color, point.x() + i, point.y() - j);
    EndEdit();
}
