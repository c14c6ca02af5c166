/*
 * Checks CPainter by painting a small striped piece onto an in-memory canvas and reading single
 * pixels back. The piece encodes its column in the red value, so a pixel tells which source column
 * landed there. The canvas background shows wherever nothing was drawn or the key colour was
 * skipped.
 */
#include "CPainter.h"
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// A 10 x 4 piece whose columns are told apart by their red value; column 7 is the key colour.
QPixmap Piece()
{
    QImage image(10, 4, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y)
            image.setPixel(x, y, x == 7 ? qRgb(255, 0, 255) : qRgb(x * 20, 100, 50));
    return QPixmap::fromImage(image);
}

QImage Canvas(int w, int h)
{
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(qRgb(1, 2, 3));
    return canvas;
}

TEST(CPainterTest, TileHorzCutsTheLastPieceAndLeavesTheKeyOut)
{
    QImage canvas = Canvas(30, 4);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter dc(&canvas);
        CPainter(&dc).TileHorz(Piece(), QRect(0, 0, 25, 4), QRect(), 0xFF00FF);
    }
    // Pieces of 10, 10 and 5 columns; nothing right of 25.
    for (int x = 0; x < 25; ++x) {
        // Tiling restarts every 10 columns: x = 23 shows column 3, so red is 60, while x = 7 and x
        // = 17 keep the background.
        const int column = x % 10;
        const QRgb expected = column == 7 ? qRgb(1, 2, 3) : qRgb(column * 20, 100, 50);
        EXPECT_EQ(canvas.pixel(x, 2), expected) << x;
    }
    for (int x = 25; x < 30; ++x)
        EXPECT_EQ(canvas.pixel(x, 2), qRgb(1, 2, 3)) << x;
}

TEST(CPainterTest, TileVertRepeatsDownTheDestination)
{
    QImage canvas = Canvas(10, 10);
    {
        QPainter dc(&canvas);
        CPainter(&dc).TileVert(Piece(), QRect(0, 0, 10, 10), QRect(0, 0, 10, 4), 0xFF00FF);
    }
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(canvas.pixel(3, y), qRgb(60, 100, 50)) << y;
}

TEST(CPainterTest, DrawTransparentStretchesAndDrawBitmapCopiesOpaquely)
{
    QImage canvas = Canvas(20, 8);
    {
        QPainter dc(&canvas);
        CPainter painter(&dc);
        // Two source columns stretch over four, so x = 1 comes from column 0 and x = 3 from column
        // 1 (red 20).
        EXPECT_TRUE(painter.DrawTransparent(Piece(), QRect(0, 0, 2, 4), 0xFF00FF, QRect(0, 0, 4, 8)));
        EXPECT_TRUE(painter.DrawBitmap(Piece(), 10, 0, QRect()));   // empty source: the whole bitmap
        EXPECT_FALSE(painter.DrawTransparent(QPixmap(), QRect(), 0xFF00FF, QRect(0, 0, 4, 4)));
    }
    EXPECT_EQ(canvas.pixel(1, 7), qRgb(0, 100, 50));
    EXPECT_EQ(canvas.pixel(3, 7), qRgb(20, 100, 50));
    EXPECT_EQ(canvas.pixel(17, 1), qRgb(255, 0, 255));   // no key on an opaque copy
    EXPECT_EQ(canvas.pixel(19, 1), qRgb(180, 100, 50));
}

} // namespace
