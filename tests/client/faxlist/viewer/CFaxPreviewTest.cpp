/*
 * Exercises the fax viewer widget itself: opening plain, enciphered, damaged and missing files,
 * paging, turning, zooming, scrolling and deleting pages. A test writes a fax or picture into the
 * fixture's folder, opens it with OpenFaxFile, calls the command handlers or sends mouse events,
 * and reads the outcome from the public fields, Layout() and DisplayBits(). Message boxes are
 * answered by a handler that also records them, so refusals can be checked by their text. The
 * pixel tests rely on DisplayBits() being rows of 32-bit pixels, each row as wide as the layout's
 * m_rcView.
 */
#include "CFaxPreview.h"

#include "CServer.h"
#include "CommonPaths.h"
#include "FaxPages.h"
#include "FileSizeLimit.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "SkinProfile.h"
#include "StoredCipher.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Logs in as "viewer", the same name the tests pass when they encipher or decipher a file.
// Googletest builds a new fixture for each test, so the folder and the list of boxes start out
// empty; within one test m_boxes keeps growing until it is cleared.
class CFaxPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserInfo_s user;
        user.LoginID = QStringLiteral("viewer");
        CServer::SetUserInfo(user, false);
        // Yes/no questions get Yes and other boxes OK, so confirmed actions go ahead. The mask is
        // needed because the type also carries icon and default-button bits, which would spoil a
        // plain comparison.
        m_oldHandler = MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int type) {
            m_boxes << caption + QLatin1Char('|') + text;
            return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
    }
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { MsgBox::setHandler(m_oldHandler); }

    // A fax of pages 1728 wide at 204 x 196 dpi, each page marked by its seed.
    QString WriteFax(const QString& name, int nPages, int nHeight = 2200)
    {
        std::vector<QImage> pages;
        // Seeds run from 1, so page n carries seed n and can still be recognised after other pages
        // have been deleted.
        for (int i = 0; i < nPages; ++i)
            pages.push_back(FaxPages::MakePage(1728, nHeight, i + 1));
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(FaxPages::WriteTiff(path, pages));
        return path;
    }

    static QStringList PrivateTempFiles()
    {
        return QDir(GetPrivateTempDir()).entryList(QDir::Files);
    }

    QTemporaryDir m_dir;
    QStringList m_boxes;
    MsgBox::Handler m_oldHandler;
};

} // namespace

TEST_F(CFaxPreviewTest, StoredFaxIsDecipheredWhileShownAndTheCopyGoesWithIt)
{
    const QString path = WriteFax(QStringLiteral("stored.tif"), 3);
    ASSERT_TRUE(EncryptFile(path, QStringLiteral("viewer")));
    // The folder may already hold files, so the later checks compare with this listing and do not
    // expect an empty folder.
    const QStringList before = PrivateTempFiles();
    {
        CFaxPreview view;
        view.resize(600, 500);
        view.show();
        QSignalSpy counter(&view, &CFaxPreview::PreviewPageCounter);
        ASSERT_TRUE(view.OpenFaxFile(path, 12, false));
        EXPECT_EQ(view.m_nPageCount, 3);
        EXPECT_EQ(view.m_nFaxID, 12);
        EXPECT_NE(view.GetFilePath(), path);
        EXPECT_TRUE(view.GetFilePath().startsWith(GetPrivateTempDir()));
        EXPECT_EQ(PrivateTempFiles().size(), before.size() + 1);
        ASSERT_FALSE(counter.isEmpty());
        // The signal carries the current page counted from 0, then the number of pages.
        EXPECT_EQ(counter.last().at(0).toInt(), 0);
        EXPECT_EQ(counter.last().at(1).toInt(), 3);
        const QString shown = view.GetFilePath();
        view.CloseFax();
        EXPECT_FALSE(QFile::exists(shown));
        // Shown again and left to the destructor.
        ASSERT_TRUE(view.OpenFaxFile(path, 12, false));
        // Opened once more without closing: the copy before goes, the new one stays.
        const QString again = view.GetFilePath();
        ASSERT_TRUE(view.OpenFaxFile(path, 12, false));
        EXPECT_FALSE(QFile::exists(again));
        EXPECT_TRUE(QFile::exists(view.GetFilePath()));
        EXPECT_EQ(PrivateTempFiles().size(), before.size() + 1);
        // ... and so when shown again from the stored file.
        const QString third = view.GetFilePath();
        ASSERT_TRUE(view.ReloadFax());
        EXPECT_FALSE(QFile::exists(third));
        EXPECT_EQ(PrivateTempFiles().size(), before.size() + 1);
    }
    // The inner block has ended, so the viewer's destructor has run with a fax still open and must
    // have removed the last copy.
    EXPECT_EQ(PrivateTempFiles(), before);
}

TEST_F(CFaxPreviewTest, PlainFileIsShownAsItIsAndDamagedFileShowsNothing)
{
    const QString path = WriteFax(QStringLiteral("plain.tif"), 1);
    CFaxPreview view;
    view.resize(400, 300);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    // Here the shown path is the user's own file and no copy, so CloseFax must leave it on disk.
    EXPECT_EQ(view.GetFilePath(), path);
    view.CloseFax();
    EXPECT_TRUE(QFile::exists(path));

    const QString damaged = m_dir.filePath(QStringLiteral("damaged.tif"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit 27 is 4 header bytes and 23 characters of text; without it the write would stop
    // at the zero byte inside the literal.
    file.write("II*\0garbage that is no tiff", 27);
    file.close();
    EXPECT_FALSE(view.OpenFaxFile(damaged, 0, false));
    EXPECT_EQ(view.m_nPageCount, 0);
    EXPECT_FALSE(view.IsCommandEnabled(ID_VIEW_ZOOMIN));
}

TEST_F(CFaxPreviewTest, PagingAndTypedPageNumbers)
{
    const QString path = WriteFax(QStringLiteral("three.tif"), 3);
    CFaxPreview view;
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    EXPECT_FALSE(view.IsCommandEnabled(ID_VIEW_FIRSTPAGE));
    // On the first page this command is disabled, and OnCommand reports that by returning false.
    EXPECT_FALSE(view.OnCommand(ID_VIEW_PREVPAGE));
    EXPECT_TRUE(view.OnCommand(ID_VIEW_LASTPAGE));
    EXPECT_EQ(view.m_nCurPage, 2);
    EXPECT_FALSE(view.OnCommand(ID_VIEW_NEXTPAGE));
    // Calling the handler directly goes past the enabled check in OnCommand, so the handler itself
    // has to stop at the last page.
    view.OnNextPage();
    EXPECT_EQ(view.m_nCurPage, 2);

    QSignalSpy counter(&view, &CFaxPreview::PreviewPageCounter);
    // Text in the page box's own form is accepted: of "2/3" the 2 counts, which is index 1.
    view.OnGotoPage(QStringLiteral("2/3"));
    EXPECT_EQ(view.m_nCurPage, 1);
    EXPECT_DOUBLE_EQ(view.Layout().m_dZoom, 0.4);
    // With three pages, 0 and 4 lie just outside the range, and "2a" shows that a leading digit is
    // not enough. Each refusal must raise one box and send the counter once with the unchanged
    // page, which lets a page box restore its text.
    for (const char* bad : {"0", "4", "a", "2a", ""}) {
        counter.clear();
        m_boxes.clear();
        view.OnGotoPage(QString::fromLatin1(bad));
        EXPECT_EQ(view.m_nCurPage, 1) << bad;
        ASSERT_EQ(counter.size(), 1) << bad;
        EXPECT_EQ(counter.front().at(0).toInt(), 1);
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_EQ(m_boxes.front(), QStringLiteral("提示|输入的页码有错误，请重新输入。"));
    }
    // With nothing before the slash, the number after it is taken: page 3, index 2.
    view.OnGotoPage(QStringLiteral("/3"));
    EXPECT_EQ(view.m_nCurPage, 2);
}

TEST_F(CFaxPreviewTest, RotationTurnsTheShownCopyOnly)
{
    // A black block in the page's top-left corner ends up top-right after a turn to the right.
    QImage page = FaxPages::MakePage(1728, 2200, 1);
    // Wipes the marks MakePage drew, so that the block set to 1 below is the only black on the
    // page.
    page.fill(0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            page.setPixel(x, y, 1);
    const QString path = m_dir.filePath(QStringLiteral("corner.tif"));
    // Both pages are the same, so the upright view expected after paging must come from the viewer
    // and not from different content.
    ASSERT_TRUE(FaxPages::WriteTiff(path, {page, page}));
    CFaxPreview view;
    view.resize(800, 800);
    view.show();
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    view.OnFitToWindow();
    view.OnRotateRight();
    // Two turns to the right make 180 degrees, and one back to the left leaves 90, the turn the
    // pixel checks below rely on.
    view.OnRotateRight();
    EXPECT_EQ(view.m_nRotate, 180);
    view.OnRotateLeft();
    EXPECT_EQ(view.m_nRotate, 90);
    // Fitted again so that the whole turned page is in the view and the corners of m_rcView are
    // the corners of the page.
    view.OnFitToWindow();
    const CPreviewLayout& layout = view.Layout();
    EXPECT_FALSE(layout.m_bPortrait);
    // The width of the turned image is the height of the stored page.
    EXPECT_EQ(layout.m_nImageWidth, 2200);
    const PageRect v = layout.m_rcView;
    const uint32_t* bits = view.DisplayBits();
    ASSERT_NE(bits, nullptr);
    // The top byte of each pixel is masked off, so only the colour is compared.
    auto pixel = [&](int x, int y) { return bits[static_cast<size_t>(y) * v.Width() + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(v.Width() - 3, 2), 0u);
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel(2, v.Height() - 3), 0xFFFFFFu);
    // The next page comes upright and at 0.4.
    view.OnNextPage();
    EXPECT_EQ(view.m_nRotate, 0);
    EXPECT_TRUE(view.Layout().m_bPortrait);
    EXPECT_DOUBLE_EQ(view.Layout().m_dZoom, 0.4);
}

TEST_F(CFaxPreviewTest, EveryViewerMadeSetsTheSkinsBaseColour)
{
    // Done twice, with another colour set before each viewer, to show that every construction
    // writes the value and not just the first one.
    for (int i = 0; i < 2; ++i) {
        SkinProfile::SetValue(SkinProfile::kBaseColorKey, 0x123456u);
        CFaxPreview view;
        EXPECT_EQ(SkinProfile::Value(SkinProfile::kBaseColorKey).toUInt(), 0xCD7412u) << i;
    }
    // The profile is reached through static calls and outlives this test, so the test colour is
    // not left in it.
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QVariant());
}

TEST_F(CFaxPreviewTest, PictureWithSeeThroughPixelsLiesOnBlack)
{
    // Left half clear white, right half a half-covering brown (200, 100, 50, alpha 128): over
    // black they show black and (100, 50, 25).
    QImage picture(400, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            picture.setPixel(x, y, x < 200 ? qRgba(255, 255, 255, 0) : qRgba(200, 100, 50, 128));
    const QString path = m_dir.filePath(QStringLiteral("clear.png"));
    // PNG keeps the alpha channel, which this test depends on.
    ASSERT_TRUE(picture.save(path, "PNG"));
    CFaxPreview view;
    view.resize(400, 300);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    view.OnFitToWindow();
    const PageRect v = view.Layout().m_rcView;
    const uint32_t* bits = view.DisplayBits();
    ASSERT_NE(bits, nullptr);
    auto pixel = [&](int x, int y) { return bits[static_cast<size_t>(y) * v.Width() + x] & 0xFFFFFF; };
    // The samples lie at a quarter and three quarters of the width, away from the middle, where
    // resampling mixes the two halves. For the brown, 200 * 128 / 255 gives 100 (0x64), 100 gives
    // 50 (0x32) and 50 gives 25 (0x19).
    EXPECT_EQ(pixel(v.Width() / 4, v.Height() / 2), 0x000000u);
    EXPECT_EQ(pixel(v.Width() * 3 / 4, v.Height() / 2), 0x643219u);
}

TEST_F(CFaxPreviewTest, ZoomWheelDragAndScrollBars)
{
    const QString path = WriteFax(QStringLiteral("zoom.tif"), 1);
    CFaxPreview view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    // Lets pending layout and show events run, so that the visibility of the scroll bar is settled
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.Layout().m_dZoom, 0.4);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    SaveScreen(&view, QStringLiteral("CFaxPreview-zoom"));

    // Dragging up moves the page offset down.
    const int sy = view.Layout().m_nScrollY;
    // Starting at the centre leaves room for the 50-pixel drag inside the viewport. The page
    // follows the hand, so the offset grows by exactly 50, and the scroll bar has to agree with
    // the layout.
    const QPoint start(view.viewport()->width() / 2, view.viewport()->height() / 2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view.viewport(), start - QPoint(0, 50));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, start - QPoint(0, 50));
    EXPECT_EQ(view.Layout().m_nScrollY, sy + 50);
    EXPECT_EQ(view.verticalScrollBar()->value(), sy + 50);
    // The bar moves the page too.
    view.verticalScrollBar()->setValue(80);
    EXPECT_EQ(view.Layout().m_nScrollY, 80);

    view.OnZoomIn();
    // One step multiplies the zoom by 1.1: 0.4 becomes 0.44.
    EXPECT_DOUBLE_EQ(view.Layout().m_dZoom, 0.44);
    view.OnOriginalSize();
    EXPECT_EQ(view.Layout().m_dZoom, 1.0);
    view.OnFitToWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_LE(view.Layout().m_rcView.Height(), view.viewport()->height());
    SaveScreen(&view, QStringLiteral("CFaxPreview"));

    // The hand shows where the page can be dragged: not over the fitted page, and as soon as the
    // wheel (three notches: 1.1 cubed) makes the page larger than the window.
    const QPoint centre = view.viewport()->rect().center();
    QTest::mouseMove(view.viewport(), centre);
    EXPECT_NE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The fitted zoom depends on the window's size, so it is read here and not written as a
    // number.
    const double fitted = view.Layout().m_dZoom;
    // One wheel notch is an angle delta of 120, so 360 makes the three notches.
    QWheelEvent wheel(QPointF(centre), QPointF(view.viewport()->mapToGlobal(centre)), QPoint(), QPoint(0, 360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_DOUBLE_EQ(view.Layout().m_dZoom, fitted * 1.1 * 1.1 * 1.1);
    ASSERT_TRUE(view.Layout().IsPageLargerThanClient());
    // No mouse move came after the wheel, so the zoom itself must have updated the cursor.
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CFaxPreviewTest, MissingFileShowsThePlaceholderAndReloadRefuses)
{
    CFaxPreview view;
    view.resize(300, 300);
    // The result is not checked; what counts here is which path the viewer turns to.
    view.OpenFaxFile(m_dir.filePath(QStringLiteral("gone.tif")), 0, false);
    EXPECT_TRUE(view.GetFilePath().endsWith(QStringLiteral("/default.tif")));
    // Although the placeholder's path is set, the reload fails, because the fax that was asked for
    // is still missing.
    EXPECT_FALSE(view.ReloadFax());

    const QString path = WriteFax(QStringLiteral("once.tif"), 1);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    ASSERT_TRUE(QFile::remove(path));
    // Drops boxes recorded by the earlier calls, so that the refresh alone accounts for the one
    // expected below.
    m_boxes.clear();
    view.OnFaxImageRefresh();
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.front(), QStringLiteral("提示|传真未能正确传输或传真文件已被删除。"));
}

TEST_F(CFaxPreviewTest, DeletingPagesRewritesTheStoredFaxEnciphered)
{
    const QString path = WriteFax(QStringLiteral("delete.tif"), 3);
    ASSERT_TRUE(EncryptFile(path, QStringLiteral("viewer")));
    CFaxPreview view;
    view.resize(400, 300);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    // Without the page chooser the command stays disabled.
    EXPECT_FALSE(view.IsCommandEnabled(32870));

    m_boxes.clear();
    // Page numbers count from 1 here. Naming all three is refused with a single box, so the
    // confirming question is not asked first.
    EXPECT_FALSE(view.DeletePages({1, 2, 3}));
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.front(), QStringLiteral("提示|不允许删除所有传真页。"));

    m_boxes.clear();
    ASSERT_TRUE(view.DeletePages({2}));
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.front(), QStringLiteral("提示|确定删除选定的页吗?"));
    EXPECT_EQ(view.m_nPageCount, 2);
    // The stored file is still enciphered and holds pages 1 and 3.
    EXPECT_TRUE(FaxPages::ReadTiff(path).empty());
    const QString plain = m_dir.filePath(QStringLiteral("plain.tif"));
    ASSERT_TRUE(DecryptFileTo(path, plain, QStringLiteral("viewer")));
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(plain);
    ASSERT_EQ(pages.size(), 2u);
    // Page 3 has moved up to index 1, and its pixels, drawn with seed 3, prove that page 2 was the
    // one removed.
    EXPECT_EQ(pages[1].pixels, FaxPages::ToRgb(FaxPages::MakePage(1728, 2200, 3)));

    // The stored file cannot take the change (the disk is full): it stays as it was, and the
    // viewer shows it as it is.
    {
        FileSizeLimit full(64);
        // If the limit were not in force, the deletion could succeed and the checks below would
        // say nothing about a full disk.
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(view.DeletePages({1}));
    }
    EXPECT_EQ(view.m_nPageCount, 2);
    EXPECT_EQ(FaxPages::ReadTiff(view.GetFilePath()).size(), 2u);
    ASSERT_TRUE(DecryptFileTo(path, plain, QStringLiteral("viewer")));
    EXPECT_EQ(FaxPages::ReadTiff(plain).size(), 2u);

    // Answering No changes nothing.
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDNO; });
    EXPECT_FALSE(view.DeletePages({1}));
    EXPECT_EQ(view.m_nPageCount, 2);
}

// One-pixel strokes of a page shrunk about seven times stay on screen: every line leaves a darker
// mark where it falls (a seventh of a black pixel, spread over one or two display pixels), and the
// paper between the lines stays white. The upper half of the page
// holds vertical lines, the lower half horizontal ones, 20 pixels apart.
TEST_F(CFaxPreviewTest, ThinStrokesOfAPageShrunkSevenTimesStayVisible)
{
    constexpr int kSize = 1400;
    constexpr int kStep = 20;
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Lines stand at 3, 23, 43 and so on; at a seventh of the size they are nearly three display
    // pixels apart, which leaves room for white between them.
    for (int x = 3; x < kSize; x += kStep)
        for (int y = 0; y < kSize / 2; ++y)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = kSize / 2 + 3; y < kSize; y += kStep)
        for (int x = 0; x < kSize; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = m_dir.filePath(QStringLiteral("lines.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    CFaxPreview view;
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    view.OnFitToWindow();
    const PageRect v = view.Layout().m_rcView;
    // Makes sure the fit really shrinks the picture more than six times; at a milder scale the
    // test would prove little.
    ASSERT_GT(kSize, 6 * v.Width());
    ASSERT_GT(kSize, 6 * v.Height());
    const uint32_t* bits = view.DisplayBits();
    ASSERT_NE(bits, nullptr);
    // The picture is black and white, so the lowest colour byte alone gives the grey value.
    const auto grey = [&](int x, int y) { return static_cast<int>(bits[static_cast<size_t>(y) * v.Width() + x] & 0xFF); };
    // The darkest display pixel at a line's place (one pixel either side).
    const auto darkest = [](const std::function<int(int)>& at, double dPlace, int nLimit) {
        // Starts at white, and neighbours outside the picture are skipped, so an edge cannot pass
        // for a dark mark.
        int nMin = 255;
        for (int d = -1; d <= 1; ++d) {
            const int n = static_cast<int>(dPlace) + d;
            if (n >= 0 && n < nLimit)
                nMin = std::min(nMin, at(n));
        }
        return nMin;
    };
    const double sx = static_cast<double>(v.Width()) / kSize;
    const double sy = static_cast<double>(v.Height()) / kSize;
    // A quarter of the height is the middle of the upper half, so this row crosses only vertical
    // lines.
    const int yVert = v.Height() / 4;
    const int xHorz = v.Width() / 2;
    const auto rowAt = [&](int x) { return grey(x, yVert); };
    const auto columnAt = [&](int y) { return grey(xHorz, y); };
    int nWhiteRow = 0, nWhiteColumn = 0;
    // Takes the brightest pixel of the row: if shrinking had smeared the lines over the paper,
    // nothing would reach 250.
    for (int x = 0; x < v.Width(); ++x)
        nWhiteRow = std::max(nWhiteRow, rowAt(x));
    // Starts two pixels below the middle to keep clear of the border between the two halves.
    for (int y = v.Height() / 2 + 2; y < v.Height(); ++y)
        nWhiteColumn = std::max(nWhiteColumn, columnAt(y));
    EXPECT_GE(nWhiteRow, 250) << "the paper between vertical lines";
    EXPECT_GE(nWhiteColumn, 250) << "the paper between horizontal lines";
    // The outermost lines are left out. At a scale of one seventh, the line at 23 falls at 23.5 /
    // 7 = 3.36, so display pixels 2 to 4 are searched. A seventh of black leaves about 219 in one
    // pixel, or about 237 when shared evenly by two, both under 245.
    for (int x = 3 + kStep; x < kSize - kStep; x += kStep)
        EXPECT_LT(darkest(rowAt, (x + 0.5) * sx, v.Width()), 245) << "vertical line at " << x;
    for (int y = kSize / 2 + 3 + kStep; y < kSize - kStep; y += kStep)
        EXPECT_LT(darkest(columnAt, (y + 0.5) * sy, v.Height()), 245) << "horizontal line at " << y;
}
