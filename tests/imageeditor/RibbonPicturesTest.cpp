/*
 * Checks that the ribbon's buttons show the right pictures, by cutting the expected ones out of
 * the bitmap strips and comparing them pixel by pixel with what the button icons deliver. A table
 * ties a button's command number to its category and its place in the strips. Afterwards the test
 * shows both tabs and saves a screenshot of each.
 */
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMainFrame.h"
#include "EditorAppTest.h"
#include "SaveScreen.h"
#include "SkinBitmap.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using RibbonPicturesTest = EditorAppTest;

struct Picture
{
    int nCategory; // 0 home (strips 110 and 111), 1 drawing (231 and 233)
    // The command number, which is in decimal also the button's object name in its category.
    int nID;
    int nPlace;    // the picture's place in its category's strips
};

// Every command button of both tabs with its place in the strips.
const Picture kPictures[] = {
    {0, 57600, 0},  {0, 57601, 1},  {0, 57603, 2},  {0, 57607, 3},  {0, 32804, 4},  {0, 32805, 5},  {0, 32771, 9},
    {0, 32772, 10}, {0, 32773, 11}, {0, 32800, 12}, {0, 32801, 13}, {0, 123, 14},   {0, 57664, 15}, {1, 57643, 0},
    {1, 57644, 1},  {1, 57637, 2},  {1, 57635, 3},  {1, 57634, 4},  {1, 32774, 5},  {1, 32775, 6},  {1, 32776, 7},
    {1, 32777, 8},  {1, 32778, 9},  {1, 32779, 10}, {1, 32780, 11}, {1, 32781, 12}, {1, 32782, 13}, {1, 32783, 14},
    {1, 32784, 15}, {1, 32785, 16}, {1, 32786, 17}, {1, 32787, 18}, {1, 32788, 19},
};

QImage Argb(const QPixmap& pixmap)
{
    // Both sides of a comparison must have the same pixel format, since QImage counts images of
    // different formats as unequal.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

// Each button shows the picture drawn for its command, small and large, from the strips at the
// places the ribbon names; no two commands share a picture and none is an empty place.
TEST_F(RibbonPicturesTest, EveryCommandShowsItsOwnPictureFromTheStrips)
{
    const QString folder = QLatin1String(kImageEditorBitmaps);
    // Indexed by category first, then by size: 0 for the 16 pixel strip and 1 for the 32 pixel
    // strip.
    const QPixmap strips[2][2] = {{LoadSkinBitmap(110, folder), LoadSkinBitmap(111, folder)},
                                  {LoadSkinBitmap(231, folder), LoadSkinBitmap(233, folder)}};
    // Fixes the number of places, 17 and 20. The last drawing picture, place 19, then starts at 19
    // * 32 = 608 in the large strip and ends at its width of 640.
    ASSERT_EQ(strips[0][0].size(), QSize(17 * 16, 16));
    ASSERT_EQ(strips[0][1].size(), QSize(17 * 32, 32));
    ASSERT_EQ(strips[1][0].size(), QSize(20 * 16, 16));
    ASSERT_EQ(strips[1][1].size(), QSize(20 * 32, 32));

    CMFCRibbonBar* ribbon = m_frame->Ribbon();
    std::vector<QImage> seen;
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.nID);
        const auto* button = ribbon->GetCategory(p.nCategory)->findChild<QToolButton*>(QString::number(p.nID));
        ASSERT_NE(button, nullptr);
        for (int nSize : {16, 32}) {
            // The comparison serves as the index: false picks the small strip, true the large one.
            const QPixmap& strip = strips[p.nCategory][nSize == 32];
            const QImage expected = Argb(strip.copy(p.nPlace * nSize, 0, nSize, nSize));
            const QImage shown = Argb(button->icon().pixmap(QSize(nSize, nSize)));
            EXPECT_EQ(shown, expected) << nSize;
            // Equality alone would also hold for two blank pictures, so at least 16 or 32 clearly
            // opaque pixels are asked for.
            EXPECT_GE(OpaquePixels(shown), nSize) << nSize << ": an empty place";
            // Only the large pictures are compared with each other, across both tabs.
            if (nSize == 32) {
                for (const QImage& other : seen)
                    EXPECT_NE(shown, other) << "two commands share a picture";
                seen.push_back(shown);
            }
        }
    }

    m_frame->resize(1280, 800);
    m_frame->show();
    ribbon->SetActiveCategory(ribbon->GetCategory(0));
    QApplication::processEvents();
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageHome"));
    ribbon->SetActiveCategory(ribbon->GetCategory(1));
    QApplication::processEvents();
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageDrawPictures"));
}

} // namespace
