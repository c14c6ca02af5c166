#include "CToviImageDoc.h"
#include "EditorTestFiles.h"
#include "FaxPages.h"
#include "ImageEditorArgs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// What the editor tells when it opens a file cut short at page (from 1).
QString CutPageText(const QString& path, int page)
{
    return QString::fromUtf8("文件(%1)不完整：第 %2 页无法完整读取（文件在该页处中断），该页及其后的页无法打开。")
        .arg(path)
        .arg(page);
}

class CToviImageDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetImageArgs();
        g_nLineWidth = 1;
    }
    void TearDown() override { g_nLineWidth = 1; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A white page of the size, opened.
    void OpenWhite(int width, int height)
    {
        ASSERT_TRUE(WriteWhitePng(Path("white.png"), width, height));
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("white.png")));
    }
    // A fax of the pages at the vertical resolution, written under name and opened.
    void OpenFax(const QString& name, const std::vector<QImage>& pages, float yRes = 196)
    {
        FaxPages::TiffOptions options;
        options.fYRes = yRes;
        ASSERT_TRUE(FaxPages::WriteTiff(Path(name), pages, options));
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(name)));
    }
    // The page's pixels that are not white.
    Pixels Marked() const
    {
        Pixels marked;
        const Image* page = m_doc.GetPage();
        for (int y = 0; y < int(page->GetHeight()); ++y)
            for (int x = 0; x < int(page->GetWidth()); ++x)
                if (page->GetPixelColor(x, int(page->GetHeight()) - y - 1) != 0xFFFFFF)
                    marked.insert({x, y});
        return marked;
    }
    uint32_t At(int x, int y) const
    {
        return m_doc.GetPage()->GetPixelColor(x, int(m_doc.GetPage()->GetHeight()) - y - 1);
    }

    QTemporaryDir m_dir;
    CToviImageDoc m_doc;
};

struct DrawCase {
    const char* name;
    int width;
    std::function<void(CToviImageDoc&)> draw;
    Pixels expected;
};

TEST_F(CToviImageDocTest, DrawingOperationsSetTheseVeryPixels)
{
    const DrawCase cases[] = {
        {"line without its end point", 1, [](CToviImageDoc& d) { d.DrawThickLine({0, 0}, {3, 0}, 0, 1); },
         {{0, 0}, {1, 0}, {2, 0}}},
        {"line of length 0 sets its start", 1, [](CToviImageDoc& d) { d.DrawThickLine({4, 4}, {4, 4}, 0, 1); },
         {{4, 4}}},
        {"width 2 adds the row above", 2, [](CToviImageDoc& d) { d.DrawThickLine({1, 5}, {3, 5}, 0, 2); },
         {{1, 4}, {1, 5}, {2, 4}, {2, 5}}},
        {"width 3 sets three rows per column", 3, [](CToviImageDoc& d) { d.DrawThickLine({1, 5}, {3, 5}, 0, 3); },
         {{1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 5}, {2, 6}}},
        {"steep line gets horizontal spans", 3, [](CToviImageDoc& d) { d.DrawThickLine({5, 1}, {6, 3}, 0, 3); },
         {{4, 1}, {5, 1}, {6, 1}, {4, 2}, {5, 2}, {6, 2}}},
        {"rectangle outline", 1, [](CToviImageDoc& d) { d.DrawRectangle({1, 1}, {5, 4}, 0); },
         {{4, 4}, {3, 4}, {1, 4}, {1, 3}, {1, 2}, {4, 1}, {3, 1}, {4, 3}, {4, 2}}},
        {"filled rectangle rows up to the second corner", 1,
         [](CToviImageDoc& d) { d.FillRectangle({1, 1}, {4, 3}, 0); },
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {"filled rectangle upside down fills nothing", 1, [](CToviImageDoc& d) { d.FillRectangle({1, 3}, {4, 1}, 0); },
         {}},
        {"ellipse in a 5 x 5 box", 1, [](CToviImageDoc& d) { d.DrawEllipse({0, 0}, {4, 4}, 0); },
         {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {3, 1}, {3, 2}, {4, 2}, {3, 3}, {2, 3}, {2, 4}, {1, 3}}},
        {"ellipse in a 2 x 2 box draws nothing", 1, [](CToviImageDoc& d) { d.DrawEllipse({0, 0}, {1, 1}, 0); }, {}},
        {"stamp: bottom-left pixel on the point, upwards", 1,
         [](CToviImageDoc& d) {
             QImage stamp(2, 2, QImage::Format_RGB32);
             stamp.fill(Qt::white);
             stamp.setPixel(0, 1, qRgb(0, 0, 0)); // bottom-left
             stamp.setPixel(1, 0, qRgb(10, 10, 10)); // top-right
             d.StampBitmap(0, {3, 6}, stamp);
         },
         {{3, 6}, {4, 5}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWhite(10, 10);
        g_nLineWidth = c.width;
        c.draw(m_doc);
        EXPECT_EQ(Marked(), c.expected);
        // One operation is one undo step.
        EXPECT_EQ(m_doc.UndoCount(), 1);
    }
}

TEST_F(CToviImageDocTest, FloodFillStopsAtOtherColoursAndSkipsItsOwnColour)
{
    OpenWhite(5, 5);
    m_doc.DrawThickLine({2, 0}, {2, 5}, 0, 1);
    ASSERT_EQ(m_doc.UndoCount(), 1);
    m_doc.FloodFill({0, 0}, 0x0000FF, 0xFFFFFF);
    EXPECT_EQ(m_doc.UndoCount(), 2);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(At(0, y), 0x0000FFu);
        EXPECT_EQ(At(1, y), 0x0000FFu);
        EXPECT_EQ(At(2, y), 0u);
        EXPECT_EQ(At(3, y), 0xFFFFFFu);
    }
    // The fill colour already under the point: nothing changes, no snapshot.
    m_doc.FloodFill({0, 0}, 0x0000FF, 0x0000FF);
    EXPECT_EQ(m_doc.UndoCount(), 2);

    // A fax page filled in black stays a fax page; the enclosed white stays white.
    QImage page(20, 10, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 0; y < 10; ++y)
        page.setPixel(10, y, 1);
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {page}));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("fax.tif")));
    m_doc.FloodFill({2, 2}, 0, 0xFFFFFF);
    EXPECT_EQ(m_doc.GetPage()->GetImage().format(), QImage::Format_Mono);
    EXPECT_EQ(At(0, 9), 0u);
    EXPECT_EQ(At(9, 0), 0u);
    EXPECT_EQ(At(11, 5), 0xFFFFFFu);
}

TEST_F(CToviImageDocTest, FilledEllipseIsOutlinedAndFilled)
{
    OpenWhite(30, 30);
    m_doc.FillEllipse({5, 5}, {25, 21}, 0, 0x0000FF);
    EXPECT_EQ(m_doc.UndoCount(), 1);
    EXPECT_EQ(At(15, 13), 0x0000FFu); // the centre is filled
    EXPECT_EQ(At(15, 5), 0u);         // top of the outline
    EXPECT_EQ(At(5, 13), 0u);         // left of the outline
    EXPECT_EQ(At(6, 6), 0xFFFFFFu);   // the corner of the box stays
}

TEST_F(CToviImageDocTest, TextLineZeroLiesOneTextHeightBelowTheOrigin)
{
    OpenWhite(300, 100);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    ASSERT_EQ(m_doc.DrawTextLine(font, 0, QPoint(10, 10), 0, QStringLiteral("HH")), 1);
    const Pixels marked = Marked();
    ASSERT_FALSE(marked.empty());
    const int e = QFontMetrics(font).height();
    for (const auto& [x, y] : marked) {
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 10 + e);
        EXPECT_GE(x, 10);
    }
}

TEST_F(CToviImageDocTest, TransparentColourCannotBePainted)
{
    OpenWhite(4, 4);
    m_doc.GetPage()->SetTransIndex(0);
    m_doc.GetPage()->SetTransColor(qRgb(255, 0, 0));
    m_doc.SetPixel(0x0000FF, 1, 1);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(m_doc.UndoCount(), 0);
    m_doc.FloodFill({0, 0}, 0x0000FF, 0xFFFFFF);
    EXPECT_EQ(m_doc.UndoCount(), 0);
}

TEST_F(CToviImageDocTest, FaxPagesOpenSquareAndSaveAtTheirOwnSize)
{
    struct Case {
        float yRes;
        int openedHeight;
    };
    // 1100 lines of a standard page and 2200 of a fine one stand for 297 mm, which are 2443
    // pixels of a page 1728 across; a page keeps its own length.
    for (const Case& c : {Case{98, 2539}, Case{196, 1269}}) {
        SCOPED_TRACE(c.yRes);
        const QImage original = FaxPages::MakePage(1728, 1143, 4);
        OpenFax("fax.tif", {original}, c.yRes);
        EXPECT_EQ(m_doc.GetPage()->GetWidth(), 1728u);
        EXPECT_EQ(int(m_doc.GetPage()->GetHeight()), c.openedHeight);
        EXPECT_TRUE(m_doc.IsSizeChanged());
        ASSERT_TRUE(m_doc.OnSaveDocument(Path("out.tif")));
        const auto pages = FaxPages::ReadTiff(Path("out.tif"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].nHeight, 1143u);
        EXPECT_EQ(pages[0].nCompression, 4); // still a G4 fax page
        EXPECT_EQ(pages[0].pixels, FaxPages::ToRgb(original));
    }
    // A turned fax page (1728 high) is widened by the same rule; another size stays.
    FaxPages::TiffOptions fine;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("turned.tif"), {FaxPages::MakePage(1000, 1728, 5)}, fine));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("turned.tif")));
    EXPECT_EQ(m_doc.GetPage()->GetWidth(), 1110u);
    OpenWhite(640, 480);
    EXPECT_EQ(m_doc.GetPage()->GetWidth(), 640u);
    EXPECT_FALSE(m_doc.IsSizeChanged());
}

TEST_F(CToviImageDocTest, SavingOnePageOfThreeKeepsTheOthers)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 1000, 1), FaxPages::MakePage(1728, 1000, 2),
                                    FaxPages::MakePage(1728, 1000, 3)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("three.tif"), pages));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("three.tif")));
    EXPECT_EQ(m_doc.GetPageCount(), 3);
    ASSERT_TRUE(m_doc.GoToPage(1));
    EXPECT_EQ(m_doc.GetCurrentPage(), 1);
    m_doc.FillRectangle({100, 100}, {300, 300}, 0);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("three.tif")));
    const auto saved = FaxPages::ReadTiff(Path("three.tif"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].pixels, FaxPages::ToRgb(pages[0]));
    EXPECT_EQ(saved[2].pixels, FaxPages::ToRgb(pages[2]));
    EXPECT_NE(saved[1].pixels, FaxPages::ToRgb(pages[1]));
    EXPECT_EQ(saved[1].pixels.pixel(200, 200), qRgb(0, 0, 0));
}

TEST_F(CToviImageDocTest, PageChangeAsksToSaveAndClearsTheHistory)
{
    const std::vector<QImage> pages{FaxPages::MakePage(300, 200, 1), FaxPages::MakePage(300, 200, 2)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("two.tif"), pages));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("two.tif")));
    m_doc.SetPixel(0, 1, 1);
    {
        BoxRecorder cancel(IDCANCEL);
        EXPECT_FALSE(m_doc.GoToPage(1));
        EXPECT_EQ(cancel.texts.size(), 1);
        EXPECT_EQ(m_doc.GetCurrentPage(), 0);
        EXPECT_EQ(m_doc.UndoCount(), 1);
    }
    BoxRecorder no(IDNO);
    ASSERT_TRUE(m_doc.GoToPage(1));
    EXPECT_EQ(m_doc.UndoCount(), 0);
    EXPECT_EQ(m_doc.RedoCount(), 0);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CToviImageDocTest, UndoKeepsAtMost256SnapshotsAndClearsTheFlagAtTheFirst)
{
    OpenWhite(300, 2);
    for (int i = 0; i < 300; ++i)
        m_doc.SetPixel(0, i, 0);
    EXPECT_EQ(m_doc.UndoCount(), 256);
    // One undo returns to the state before the 256th edit, taking the later ones with it.
    m_doc.Undo();
    EXPECT_EQ(At(254, 0), 0u);
    EXPECT_EQ(At(255, 0), 0xFFFFFFu);
    EXPECT_EQ(At(299, 0), 0xFFFFFFu);
    EXPECT_EQ(m_doc.RedoCount(), 1);
    m_doc.Redo();
    EXPECT_EQ(At(299, 0), 0u);
    EXPECT_TRUE(m_doc.IsModified());
    while (m_doc.UndoCount() > 0)
        m_doc.Undo();
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(Marked().empty());
    // A new edit drops what could be redone.
    m_doc.SetPixel(0, 1, 1);
    EXPECT_EQ(m_doc.RedoCount(), 0);
}

// A picture of every form the editor keeps pages in, with pixels that differ from their neighbours.
QImage Patterned(QImage::Format format, int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF, 128 + (x + y) % 128));
    return picture.convertToFormat(format);
}

TEST_F(CToviImageDocTest, UndoAndRedoOfStrokesGiveEveryPixelBack)
{
    struct Case {
        const char* name;
        QImage::Format form; // as the page holds it
        uint32_t color;
    };
    // A bilevel page drawn on in red, and a grey one in anything, turn to colour: the step keeps
    // the whole page then.
    const Case cases[] = {
        {"colour", QImage::Format_RGB32, 0x0000FF},
        {"colour with alpha", QImage::Format_ARGB32, 0x00FF00},
        {"grey", QImage::Format_Grayscale8, 0},
        {"bilevel in black", QImage::Format_Mono, 0},
        {"bilevel in white", QImage::Format_Mono, 0xFFFFFF},
        {"bilevel in red", QImage::Format_Mono, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a multiple of the tiles the steps keep, so strokes reach the odd edges.
        const QImage picture = Patterned(c.form, 301, 203);
        const bool bilevel = c.form == QImage::Format_Mono;
        const QString path = Path(bilevel ? "picture.tif" : "picture.png");
        ASSERT_TRUE(bilevel ? FaxPages::WriteTiff(path, {picture}) : picture.save(path, "PNG"));
        CToviImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(doc.GetPage()->GetImage().format(), c.form);
        const QImage before = doc.GetPage()->GetImage();
        // A stroke as the pencil makes it, through the page's edges and its last pixels.
        doc.BeginEdit();
        doc.DrawThickLine({-5, 3}, {306, 200}, c.color, 3);
        doc.DrawThickLine({10, 202}, {150, -4}, c.color, 6);
        doc.SetPixel(c.color, 300, 202);
        doc.SetPixel(c.color, 0, 0);
        doc.EndEdit();
        const QImage stroke = doc.GetPage()->GetImage();
        ASSERT_NE(stroke, before);
        g_nLineWidth = 2;
        doc.FillRectangle({60, 60}, {70, 70}, c.color);
        doc.DrawEllipse({100, 20}, {180, 190}, c.color);
        const QImage shapes = doc.GetPage()->GetImage();
        ASSERT_NE(shapes, stroke);
        ASSERT_EQ(doc.UndoCount(), 3);
        doc.Undo();
        doc.Undo();
        EXPECT_EQ(doc.GetPage()->GetImage(), stroke);
        doc.Undo();
        EXPECT_EQ(doc.GetPage()->GetImage(), before);
        doc.Redo();
        EXPECT_EQ(doc.GetPage()->GetImage(), stroke);
        doc.Redo();
        doc.Redo();
        EXPECT_EQ(doc.GetPage()->GetImage(), shapes);
        // Undone again from the steps the redo left, and the picture saved is the one opened.
        for (int i = 0; i < 3; ++i)
            doc.Undo();
        EXPECT_EQ(doc.GetPage()->GetImage(), before);
        EXPECT_EQ(doc.RedoCount(), 3);
        g_nLineWidth = 1;
    }
}

TEST_F(CToviImageDocTest, TurnIsAnUndoStepBetweenTheDrawingsAroundIt)
{
    const QImage picture = Patterned(QImage::Format_RGB32, 150, 100);
    ASSERT_TRUE(picture.save(Path("picture.png"), "PNG"));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("picture.png")));
    const QImage before = m_doc.GetPage()->GetImage();
    m_doc.DrawThickLine({0, 10}, {150, 10}, 0, 1);
    const QImage drawn = m_doc.GetPage()->GetImage();
    m_doc.RotatePage(false);
    EXPECT_TRUE(m_doc.IsModified());
    const QImage turned = m_doc.GetPage()->GetImage();
    EXPECT_EQ(turned.size(), QSize(100, 150));
    m_doc.DrawThickLine({10, 0}, {10, 150}, 0, 1);
    const QImage last = m_doc.GetPage()->GetImage();
    EXPECT_EQ(m_doc.UndoCount(), 3);
    // Each undo gives back the page as it stood before its step, turned or not.
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), turned);
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), drawn);
    EXPECT_EQ(m_doc.GetLoadedWidth(), 150);
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), before);
    EXPECT_FALSE(m_doc.IsModified());
    for (int i = 0; i < 3; ++i)
        m_doc.Redo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), last);
    EXPECT_EQ(m_doc.GetLoadedWidth(), 100);
    // A turn after an undo drops what was undone, as any edit does.
    m_doc.Undo();
    m_doc.RotatePage(true);
    EXPECT_EQ(m_doc.RedoCount(), 0);
    EXPECT_EQ(m_doc.GetPage()->GetImage().size(), QSize(150, 100));
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), turned);
}

TEST_F(CToviImageDocTest, TurnAtTheHistoryLimitStaysModifiedAndUndoesWithTheEditBeforeIt)
{
    OpenWhite(300, 2);
    for (int i = 0; i < CToviImageDoc::kUndoLimit; ++i)
        m_doc.SetPixel(0, i, 0);
    m_doc.Undo();
    const QImage beforeLast = m_doc.GetPage()->GetImage();
    m_doc.Redo();
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("white.png")));
    m_doc.RotatePage(false);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.UndoCount(), CToviImageDoc::kUndoLimit);
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetPage()->GetImage(), beforeLast);
    EXPECT_EQ(m_doc.GetLoadedWidth(), 300);
    EXPECT_TRUE(m_doc.IsModified());
}

// Runs act with the process's address space held to what it uses now and a few megabytes more,
// so that a large allocation fails as it does when memory runs out.
template <typename Act>
void WithMemoryCap(Act act)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    ASSERT_GT(pages, 0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit cap = old;
    cap.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + 8 * 1024 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    act();
    setrlimit(RLIMIT_AS, &old);
}

TEST_F(CToviImageDocTest, StepThatCannotBeUnpackedIsDroppedAndSaysSo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap allows";
#endif
    // A colour page of 36 MB, whose unpacking needs far more than the cap leaves.
    QImage page(3000, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(Path("big.png"), "PNG"));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("big.png")));
    ASSERT_EQ(m_doc.GetPage()->GetImage().format(), QImage::Format_RGB32);
    // Two fills, each kept as the whole page it changed.
    m_doc.FloodFill({0, 0}, 0xFF0000, 0xFFFFFF);
    m_doc.FloodFill({0, 0}, 0x0000FF, 0xFF0000);
    ASSERT_EQ(m_doc.UndoCount(), 2);

    BoxRecorder boxes;
    WithMemoryCap([this] { m_doc.Undo(); });
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("无法撤消：这一步保存的图像无法还原，这一步已丢弃。")});
    EXPECT_EQ(m_doc.UndoCount(), 1);
    EXPECT_EQ(m_doc.RedoCount(), 0);
    EXPECT_EQ(At(2, 2), 0x0000FFu); // the page stays as it was
    EXPECT_TRUE(m_doc.IsModified());

    // The step before it is still there.
    m_doc.Undo();
    EXPECT_EQ(m_doc.UndoCount(), 0);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    EXPECT_FALSE(m_doc.IsModified());
    ASSERT_EQ(m_doc.RedoCount(), 1);

    boxes.texts.clear();
    WithMemoryCap([this] { m_doc.Redo(); });
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("无法重做：这一步保存的图像无法还原，这一步已丢弃。")});
    EXPECT_EQ(m_doc.RedoCount(), 0);
    EXPECT_EQ(m_doc.UndoCount(), 0);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    m_doc.Redo();
    m_doc.Undo();
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);

    // The step lost leads back to the page as saved: nothing does any more, and the page shown
    // is not the one saved.
    m_doc.FloodFill({0, 0}, 0xFF0000, 0xFFFFFF);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("big.png")));
    m_doc.FloodFill({0, 0}, 0x00FF00, 0xFF0000);
    boxes.texts.clear();
    WithMemoryCap([this] { m_doc.Undo(); });
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(At(2, 2), 0x00FF00u);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CToviImageDocTest, CutOutLeavesAWhiteHoleAndMergesAtItsNewOffset)
{
    OpenWhite(40, 40);
    m_doc.FillRectangle({0, 0}, {40, 40}, 0);
    Selection* selection = m_doc.LiftSelectionArea(1, {{10, 10}, {20, 10}, {20, 30}, {10, 30}}, Selection::Polygon);
    ASSERT_NE(selection, nullptr);
    QRect box;
    ASSERT_TRUE(m_doc.GetSelectionRect(1, box));
    int32_t ox = 0, oy = 0;
    selection->GetOffset(ox, oy);
    EXPECT_EQ(QPoint(ox, oy), QPoint(10, 10));
    EXPECT_EQ(QSize(int(selection->GetWidth()), int(selection->GetHeight())), box.size());
    EXPECT_EQ(At(15, 15), 0xFFFFFFu); // the hole
    EXPECT_EQ(At(9, 15), 0u);
    ASSERT_TRUE(m_doc.MoveSelection(1, QPoint(25, 5)));
    ASSERT_TRUE(m_doc.DropSelection(1));
    EXPECT_EQ(At(15, 15), 0xFFFFFFu); // the hole stays white
    EXPECT_EQ(At(25, 5), 0u);         // the piece's corner at its new place
    EXPECT_EQ(At(25 + box.width() - 1, 5 + box.height() - 1), 0u);
    EXPECT_FALSE(m_doc.DropSelection(1));

    // An ellipse needs two points exactly.
    EXPECT_EQ(m_doc.LiftSelectionArea(2, {{1, 1}}, Selection::Ellipse), nullptr);
    EXPECT_EQ(m_doc.GetPage()->FindSelection(2), nullptr);
}

TEST_F(CToviImageDocTest, SelectionDraggedPastTheCornerMergesWhereItsPixelsCameFrom)
{
    OpenWhite(40, 40);
    m_doc.SetPixel(0, 15, 15);
    // Dragged from (20, 20) up and left beyond the page's corner.
    Selection* selection =
        m_doc.LiftSelectionArea(1, {{20, 20}, {-10, 20}, {-10, -10}, {20, -10}}, Selection::Polygon);
    ASSERT_NE(selection, nullptr);
    QRect box;
    ASSERT_TRUE(m_doc.GetSelectionRect(1, box));
    EXPECT_EQ(box, QRect(0, 0, 20, 20));
    int32_t ox = -1, oy = -1;
    selection->GetOffset(ox, oy);
    EXPECT_EQ(QPoint(ox, oy), QPoint(0, 0));
    EXPECT_EQ(QSize(int(selection->GetWidth()), int(selection->GetHeight())), QSize(20, 20));
    EXPECT_EQ(At(15, 15), 0xFFFFFFu);
    ASSERT_TRUE(m_doc.DropSelection(1));
    EXPECT_EQ(Marked(), (Pixels{{15, 15}}));
}

TEST_F(CToviImageDocTest, PageCopiesOwnTheirSelectionsAndMergeInIdOrder)
{
    OpenWhite(20, 20);
    Image& page = *m_doc.GetPage();
    ASSERT_TRUE(page.MakeSelection({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 3, Selection::Polygon));
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(page.AddDibSelection(1, red));
    Image copy(page);
    ASSERT_TRUE(copy.MergeSelection(1));
    EXPECT_NE(page.FindSelection(1), nullptr);
    EXPECT_EQ(copy.FindSelection(3)->Owner(), &copy);
    // The pasted picture lies at the top-left corner over the page until merged.
    EXPECT_EQ(page.GetPixelColor(0, 19), 0xFFFFFFu);
    ASSERT_TRUE(page.MergeAllSelections());
    EXPECT_TRUE(page.Selections().empty());
    // Id 1 went first, so id 3's white piece covers the red one.
    EXPECT_EQ(page.GetPixelColor(0, 19), 0xFFFFFFu);
}

TEST_F(CToviImageDocTest, NewDocumentIsAFineFaxPage)
{
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ(m_doc.GetPage()->GetWidth(), 1728u);
    EXPECT_EQ(m_doc.GetPage()->GetHeight(), 2443u);
    EXPECT_EQ(m_doc.GetPageCount(), 1);
    EXPECT_EQ(At(0, 0), 0xC8C8C8u);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("new.tif")));
    const auto pages = FaxPages::ReadTiff(Path("new.tif"));
    ASSERT_EQ(pages.size(), 1u);
    // An A4 page of fine lines.
    EXPECT_EQ(pages[0].nHeight, 2200u);
    EXPECT_FLOAT_EQ(pages[0].fYRes, 196);
}

// Runs act with the folder closed to writing: mode 0555, and for the super-user, whom modes do
// not stop, as the unprivileged user 65534 while act runs.
template <typename Act>
void InReadOnlyFolder(const QString& folder, Act act)
{
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(!root || ::seteuid(65534) == 0);
    act();
    if (root)
        EXPECT_EQ(::seteuid(0), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

struct FailedSaveCase {
    const char* target;
    bool readOnly; // the target's folder is closed to writing
    QString reason;
};

TEST_F(CToviImageDocTest, FailedSavesSayWhyAndKeepTheOldFile)
{
    const QString writable = QString::fromUtf8("*.bmp、*.gif、*.jpg、*.jpeg、*.png、*.tif、*.tiff、*.j2k、*.jp2");
    const FailedSaveCase cases[] = {
        {"missing-folder/out.png", false, QStringLiteral("没有那个文件或文件夹")},
        {"closed/out.png", true, QStringLiteral("权限被拒绝")},
        {"closed/old.png", true, QStringLiteral("权限被拒绝")},
        {"closed/out.tif", true, QStringLiteral("权限被拒绝")},
        // Types the editor does not write, told before anything is written.
        {"out.pdf", false, QString::fromUtf8("编辑器不能写入 PDF 文件，请选择 TIF 或其他可写入的类型（%1）。").arg(writable)},
        {"out.Tga", false, QString::fromUtf8("编辑器不能写入 TGA 文件，请选择 TIF 或其他可写入的类型（%1）。").arg(writable)},
        {"out", false,
         QString::fromUtf8("文件名没有扩展名，编辑器不知道写入哪种类型，请选择 TIF 或其他可写入的类型（%1）。").arg(writable)},
    };
    const std::vector<QImage> pages{FaxPages::MakePage(300, 200, 1), FaxPages::MakePage(300, 200, 2)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("two.tif"), pages));
    ASSERT_TRUE(QDir().mkdir(Path("closed")));
    ASSERT_TRUE(WriteWhitePng(Path("closed/old.png"), 5, 5));
    const QByteArray old = [this] {
        QFile file(Path("closed/old.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("two.tif")));
        m_doc.SetPixel(0, 1, 1);
        const QString target = Path(QString::fromLatin1(c.target));
        BoxRecorder boxes;
        bool saved = true;
        if (c.readOnly)
            InReadOnlyFolder(Path("closed"), [&] { saved = m_doc.OnSaveDocument(target); });
        else
            saved = m_doc.OnSaveDocument(target);
        EXPECT_FALSE(saved);
        EXPECT_EQ(boxes.texts,
                  QStringList{QString::fromUtf8("保持文件(%1)失败!!!\n原因：%2").arg(target, c.reason)});
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_FALSE(QFileInfo::exists(target) && target != Path("closed/old.png"));
    }
    QFile kept(Path("closed/old.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_EQ(QDir(Path("closed")).entryList(QDir::Files), QStringList{QStringLiteral("old.png")});
    // Unreadable file: the open fails with its message.
    QFile junk(Path("junk.tif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    BoxRecorder boxes;
    CToviImageDoc other;
    EXPECT_FALSE(other.OnOpenDocument(Path("junk.tif")));
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!").arg(Path("junk.tif"))});
}

// A disk that fills up while a fax is saved: the process's file size cap refuses the bytes past it
// the way a full disk does, and the message names that reason, not an unknown error. One page and
// several pages are written on different paths.
TEST_F(CToviImageDocTest, SaveThatRunsOutOfRoomSaysWhyAndKeepsTheOldFile)
{
    for (const int pageCount : {1, 2}) {
        SCOPED_TRACE(pageCount);
        std::vector<QImage> pages;
        for (int page = 1; page <= pageCount; ++page)
            pages.push_back(FaxPages::MakePage(1728, 2200, page));
        const QString target = Path(QStringLiteral("full-%1.tif").arg(pageCount));
        ASSERT_TRUE(FaxPages::WriteTiff(target, pages));
        QFile original(target);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        ASSERT_TRUE(m_doc.OnOpenDocument(target));
        m_doc.FillRectangle({100, 100}, {1600, 2000}, 0);
        BoxRecorder boxes;
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit cap = old;
        cap.rlim_cur = 4096;
        const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
        const bool saved = m_doc.OnSaveDocument(target);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(boxes.texts.join(QLatin1Char('|')).toStdString(),
                  QString::fromUtf8("保持文件(%1)失败!!!\n原因：%2")
                      .arg(target, QStringLiteral("文件过大"))
                      .toStdString());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), before);
        EXPECT_EQ(QDir(Path(QString())).entryList({QStringLiteral("full-*")}, QDir::Files).size(), pageCount);
    }
}

TEST_F(CToviImageDocTest, UpperCaseExtensionsSaveAsTheirType)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 400, 1), FaxPages::MakePage(1728, 400, 2)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("UP.TIF"), pages));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("UP.TIF")));
    ASSERT_EQ(m_doc.GetPageCount(), 2);
    m_doc.FillRectangle({10, 10}, {20, 20}, 0);
    BoxRecorder boxes;
    ASSERT_TRUE(m_doc.DoSave(m_doc.GetPathName()));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(m_doc.IsModified());
    const auto saved = FaxPages::ReadTiff(Path("UP.TIF"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].pixels.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(saved[1].pixels, FaxPages::ToRgb(pages[1]));
    // Another type by its upper-case name, and back in.
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("PAGE.PNG")));
    CToviImageDoc png;
    ASSERT_TRUE(png.OnOpenDocument(Path("PAGE.PNG")));
    EXPECT_EQ(png.GetPage()->GetImage().format(), QImage::Format_Mono);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(CToviImageDocTest, UndoAfterASaveMakesTheDocumentModifiedAgain)
{
    OpenWhite(20, 20);
    m_doc.SetPixel(0, 1, 1);
    m_doc.SetPixel(0, 2, 2);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("white.png")));
    EXPECT_FALSE(m_doc.IsModified());
    // The page differs from the file again, so leaving it asks.
    m_doc.Undo();
    EXPECT_TRUE(m_doc.IsModified());
    {
        BoxRecorder cancel(IDCANCEL);
        EXPECT_FALSE(m_doc.SaveModified(true));
        EXPECT_EQ(cancel.texts.size(), 1);
    }
    m_doc.Undo();
    EXPECT_TRUE(m_doc.IsModified());
    // Back where it was saved.
    m_doc.Redo();
    m_doc.Redo();
    EXPECT_FALSE(m_doc.IsModified());
    {
        BoxRecorder none;
        EXPECT_TRUE(m_doc.SaveModified(true));
        EXPECT_TRUE(none.texts.isEmpty());
    }
    // A new edit after an undo drops the saved page from the history: no undo or redo leads back.
    m_doc.Undo();
    m_doc.SetPixel(0, 5, 5);
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.Undo();
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.Undo();
    EXPECT_TRUE(m_doc.IsModified());
    // Moving a selection changes the saved page without a step of its own.
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("white.png")));
    ASSERT_NE(m_doc.LiftSelectionArea(1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, Selection::Polygon), nullptr);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("white.png")));
    ASSERT_TRUE(m_doc.MoveSelection(1, QPoint(8, 8)));
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.Undo();
    m_doc.Redo();
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CToviImageDocTest, AtTheHistoryLimitAnEditAfterASaveStaysModified)
{
    OpenWhite(300, 2);
    for (int i = 0; i < CToviImageDoc::kUndoLimit; ++i)
        m_doc.SetPixel(0, i, 0);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("white.png")));
    // No step is kept for this one, and no undo gives the saved page back.
    m_doc.SetPixel(0, 299, 0);
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.Undo();
    m_doc.Redo();
    EXPECT_TRUE(m_doc.IsModified());
}

// The saved rows of a page that was edited square, for each line drawn across it.
struct LineCase {
    const char* name;
    float yRes;
    int width;
};

TEST_F(CToviImageDocTest, EveryThinLineDrawnOnAFaxPageIsSavedAndOtherRowsStayAsRead)
{
    for (const LineCase& c : {LineCase{"standard, one pixel", 98, 1}, LineCase{"standard, two pixels", 98, 2},
                              LineCase{"fine, one pixel", 196, 1}}) {
        SCOPED_TRACE(c.name);
        const QImage original = FaxPages::MakePage(1728, 1143, 6);
        OpenFax("lines.tif", {original}, c.yRes);
        const int height = int(m_doc.GetPage()->GetHeight());
        // 40 lines from x 100 to 1599, on rows spread over the page that fall at every place
        // of the rows a line of the file was stretched to.
        std::set<int> drawn;
        for (int k = 0; k < 40; ++k) {
            const int y = 20 + k * (height - 40) / 40 + k % 3;
            m_doc.DrawThickLine({100, y}, {1600, y}, 0, c.width);
            for (int i = -(c.width / 2); i < (c.width + 1) / 2; ++i)
                drawn.insert(y + i);
        }
        ASSERT_TRUE(m_doc.OnSaveDocument(Path("saved.tif")));
        const auto saved = FaxPages::ReadTiff(Path("saved.tif"));
        ASSERT_EQ(saved.size(), 1u);
        ASSERT_EQ(saved[0].nHeight, 1143u);
        const QImage expectedRows = FaxPages::ToRgb(original);
        // The file's row each row of the square page was made from: the one under its centre.
        std::set<int> lineRows;
        for (int y : drawn)
            lineRows.insert(int((y + 0.5) * 1143 / height));
        int lost = 0, changed = 0;
        for (int row = 0; row < 1143; ++row) {
            const QRgb* got = reinterpret_cast<const QRgb*>(saved[0].pixels.constScanLine(row));
            const QRgb* was = reinterpret_cast<const QRgb*>(expectedRows.constScanLine(row));
            const bool line = lineRows.count(row) != 0;
            for (int x = 0; x < 1728; ++x) {
                const QRgb want = line && x >= 100 && x < 1600 ? qRgb(0, 0, 0) : was[x];
                if (got[x] != want) {
                    (line ? lost : changed) += 1;
                    break;
                }
            }
        }
        EXPECT_EQ(lost, 0) << "rows with a line not saved whole";
        EXPECT_EQ(changed, 0) << "rows without a line that differ from the file";
    }
}

TEST_F(CToviImageDocTest, WhiteLinesDrawnAcrossBlackOnAStandardPageAreSaved)
{
    // A standard page (98 lines per inch) with a black band over rows 300 to 799 of the file.
    QImage original = FaxPages::MakePage(1728, 1143, 6);
    for (int row = 300; row < 800; ++row)
        for (int x = 0; x < 1728; ++x)
            original.setPixel(x, row, 1);
    OpenFax("band.tif", {original}, 98);
    const int height = int(m_doc.GetPage()->GetHeight());
    ASSERT_EQ(height, 2539);
    // 20 white lines one pixel thin across the band, on rows that fall at every place of the
    // rows a line of the file was stretched to, and a black line down through them.
    std::set<int> lineRows;
    for (int k = 0; k < 20; ++k) {
        const int y = 700 + k * 53 + k % 3;
        m_doc.DrawThickLine({100, y}, {1600, y}, 0xFFFFFF, 1);
        lineRows.insert(int((y + 0.5) * 1143 / height));
    }
    m_doc.DrawThickLine({800, 690}, {800, 1750}, 0, 1);
    ASSERT_EQ(m_doc.GetPage()->GetImage().format(), QImage::Format_Mono);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("saved.tif")));
    const auto saved = FaxPages::ReadTiff(Path("saved.tif"));
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].nHeight, 1143u);
    const QImage was = FaxPages::ToRgb(original);
    for (int row = 0; row < 1143; ++row) {
        SCOPED_TRACE(row);
        QImage expected = was.copy(0, row, 1728, 1);
        if (lineRows.count(row)) {
            for (int x = 100; x < 1600; ++x)
                expected.setPixel(x, 0, x == 800 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
        // Rows not drawn on are the rows read, to the byte.
        ASSERT_EQ(saved[0].pixels.copy(0, row, 1728, 1), expected);
    }
    // Opened again, the lines are there on the square page.
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("saved.tif")));
    for (int k = 0; k < 20; ++k) {
        const int y = 700 + k * 53 + k % 3;
        EXPECT_EQ(At(500, y), 0xFFFFFFu);
        EXPECT_EQ(At(800, y), 0u);
        EXPECT_EQ(At(50, y), 0u);
    }
}

// A standard colour page (98 lines per inch) of the picture, written with libtiff.
bool WriteColourPage(const QString& path, const QImage& picture)
{
    TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!out)
        return false;
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, picture.width());
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, picture.height());
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(out, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(out, TIFFTAG_YRESOLUTION, 98.0f);
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    bool ok = true;
    std::vector<uint8_t> row(size_t(picture.width()) * 3);
    for (int y = 0; ok && y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            row[size_t(x) * 3] = uint8_t(qRed(p));
            row[size_t(x) * 3 + 1] = uint8_t(qGreen(p));
            row[size_t(x) * 3 + 2] = uint8_t(qBlue(p));
        }
        ok = TIFFWriteScanline(out, row.data(), uint32_t(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(out);
    TIFFClose(out);
    return ok;
}

struct ColourLineCase {
    const char* name;
    bool colourPage; // the page read is in colour, else a bilevel fax page
    uint32_t color;  // of the lines, 0x00BBGGRR
};

TEST_F(CToviImageDocTest, ThinColourLinesOnAStandardPageAreSavedAndOtherRowsStayAsRead)
{
    for (const ColourLineCase& c : {ColourLineCase{"red on a fax page", false, 0x0000FF},
                                    ColourLineCase{"blue on a fax page", false, 0xFF0000},
                                    ColourLineCase{"green on a colour page", true, 0x00FF00}}) {
        SCOPED_TRACE(c.name);
        QImage original = FaxPages::ToRgb(FaxPages::MakePage(1728, 1143, 6));
        if (c.colourPage) {
            for (int y = 0; y < 1143; ++y)
                for (int x = 0; x < 1728; ++x)
                    if (original.pixel(x, y) == qRgb(255, 255, 255))
                        original.setPixel(x, y, qRgb(x % 256, y % 256, 90));
            ASSERT_TRUE(WriteColourPage(Path("lines.tif"), original));
            ASSERT_TRUE(m_doc.OnOpenDocument(Path("lines.tif")));
        } else {
            OpenFax("lines.tif", {FaxPages::MakePage(1728, 1143, 6)}, 98);
        }
        const int height = int(m_doc.GetPage()->GetHeight());
        ASSERT_EQ(height, 2539);
        // 12 lines one pixel thin, on rows that fall at every place of the rows a line of the file
        // was stretched to.
        std::set<int> lineRows;
        for (int k = 0; k < 12; ++k) {
            const int y = 200 + k * 171 + k % 3;
            m_doc.DrawThickLine({100, y}, {1600, y}, c.color, 1);
            lineRows.insert(int((y + 0.5) * 1143 / height));
        }
        ASSERT_EQ(lineRows.size(), 12u);
        ASSERT_TRUE(m_doc.OnSaveDocument(Path("saved.tif")));
        const auto saved = FaxPages::ReadTiff(Path("saved.tif"));
        ASSERT_EQ(saved.size(), 1u);
        ASSERT_EQ(saved[0].nHeight, 1143u);
        const QRgb line = qRgb(int(c.color & 0xFF), int((c.color >> 8) & 0xFF), int(c.color >> 16));
        int lost = 0, changed = 0;
        for (int row = 0; row < 1143; ++row) {
            QImage expected = original.copy(0, row, 1728, 1);
            if (lineRows.count(row))
                for (int x = 100; x < 1600; ++x)
                    expected.setPixel(x, 0, line);
            if (saved[0].pixels.copy(0, row, 1728, 1) != expected)
                (lineRows.count(row) ? lost : changed) += 1;
        }
        EXPECT_EQ(lost, 0) << "rows with a line not saved whole";
        EXPECT_EQ(changed, 0) << "rows without a line that differ from the file";
    }
}

// A long fax whose pages are G4 fax pages but for one colour page stored in separate planes and
// one grey page stored in tiles, written with libtiff as other programs write them.
bool WriteMixedFax(const QString& path, int count, int planar, int tiled)
{
    TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!out)
        return false;
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(out, TIFFTAG_PAGENUMBER, i, count);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (i == planar || i == tiled) {
            const int w = 64, h = 48;
            const uint16_t samples = i == planar ? 3 : 1;
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, i == planar ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            const auto value = [](int x, int y, int s) { return uint8_t((x * 4 + y * 3 + s * 80) & 0xFF); };
            if (i == planar) {
                TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
                TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 8);
                std::vector<uint8_t> row(size_t(w), 0);
                for (uint16_t s = 0; ok && s < samples; ++s)
                    for (int y = 0; ok && y < h; ++y) {
                        for (int x = 0; x < w; ++x)
                            row[size_t(x)] = value(x, y, s);
                        ok = TIFFWriteScanline(out, row.data(), uint32_t(y), s) == 1;
                    }
            } else {
                TIFFSetField(out, TIFFTAG_TILEWIDTH, 16);
                TIFFSetField(out, TIFFTAG_TILELENGTH, 16);
                std::vector<uint8_t> tile(16 * 16, 0);
                for (int ty = 0; ok && ty < h; ty += 16)
                    for (int tx = 0; ok && tx < w; tx += 16) {
                        for (int y = 0; y < 16; ++y)
                            for (int x = 0; x < 16; ++x)
                                tile[size_t(y * 16 + x)] = value(tx + x, ty + y, 0);
                        ok = TIFFWriteTile(out, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) > 0;
                    }
            }
        } else {
            const QImage page = FaxPages::MakePage(1728, 120, i);
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, page.width());
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, page.height());
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, page.height());
            for (int y = 0; ok && y < page.height(); ++y)
                ok = TIFFWriteScanline(out, const_cast<uchar*>(page.constScanLine(y)), uint32_t(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(out);
    }
    TIFFClose(out);
    return ok;
}

TEST_F(CToviImageDocTest, PagesStoredInPlanesOrTilesAmongALongFaxAreWrittenWhole)
{
    constexpr int kPages = 40, kPlanar = 12, kTiled = 27, kEdited = 33;
    ASSERT_TRUE(WriteMixedFax(Path("long.tif"), kPages, kPlanar, kTiled));
    const auto stored = FaxPages::ReadTiff(Path("long.tif"));
    ASSERT_EQ(stored.size(), size_t(kPages));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("long.tif")));
    ASSERT_TRUE(m_doc.GoToPage(kEdited));
    m_doc.SetPixel(0, 10, 0);
    // The pages of other layouts are decoded and written again on their own; the save does not
    // fall back to decoding every page, which it would log.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    const bool saved = m_doc.OnSaveDocument(Path("long.tif"));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('|')).toStdString();
    const auto pages = FaxPages::ReadTiff(Path("long.tif"));
    ASSERT_EQ(pages.size(), size_t(kPages));
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[size_t(i)].nPageNumber, i);
        if (i == kEdited) {
            EXPECT_EQ(pages[size_t(i)].pixels.pixel(10, 0), qRgb(0, 0, 0));
            continue;
        }
        EXPECT_EQ(pages[size_t(i)].pixels, stored[size_t(i)].pixels);
        // The fax pages are copied as stored.
        if (i != kPlanar && i != kTiled) {
            EXPECT_EQ(pages[size_t(i)].coded, stored[size_t(i)].coded);
        }
    }
}

TEST_F(CToviImageDocTest, FinePageLongerThanA4KeepsItsLengthAndOnlyTheDotChanges)
{
    const QImage original = FaxPages::MakePage(1728, 2744, 8);
    OpenFax("long.tif", {original});
    // Longer than an A4 page (2443) by as much as the file is longer than 2200 lines.
    EXPECT_EQ(m_doc.GetPage()->GetHeight(), 3048u);
    m_doc.SetPixel(0, 500, 1500);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("long.tif")));
    const auto saved = FaxPages::ReadTiff(Path("long.tif"));
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].nHeight, 2744u);
    QImage expected = FaxPages::ToRgb(original);
    // Row 1500 of the square page was made from row 1350 of the file.
    expected.setPixel(500, 1350, qRgb(0, 0, 0));
    EXPECT_EQ(saved[0].pixels, expected);
}

struct OnePageTypeCase {
    const char* ext;
    bool onePage;
};

TEST_F(CToviImageDocTest, SaveAsOnePageTypeSaysSoAndLeavesAOnePageDocument)
{
    const std::vector<QImage> pages{FaxPages::MakePage(300, 200, 1), FaxPages::MakePage(300, 200, 2),
                                    FaxPages::MakePage(300, 200, 3)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("three.tif"), pages));
    for (const OnePageTypeCase& c : {OnePageTypeCase{"png", true}, OnePageTypeCase{"bmp", true},
                                     OnePageTypeCase{"jpg", true}, OnePageTypeCase{"gif", false},
                                     OnePageTypeCase{"tif", false}}) {
        SCOPED_TRACE(c.ext);
        const QString target = Path(QStringLiteral("out.") + QLatin1String(c.ext));
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("three.tif")));
        ASSERT_TRUE(m_doc.GoToPage(1));
        if (c.onePage) {
            // Told before anything is written; a No writes nothing.
            BoxRecorder no(IDNO);
            EXPECT_FALSE(m_doc.DoSave(target));
            EXPECT_EQ(no.texts,
                      QStringList{QString::fromUtf8("%1 文件只能保存一页：只保存当前的第 2 页，其余 2 页不会写入该文件，"
                                                    "保存后文档只剩这一页。是否继续?")
                                      .arg(QString::fromLatin1(c.ext).toUpper())});
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_EQ(m_doc.GetPageCount(), 3);
        }
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(m_doc.DoSave(target));
        EXPECT_EQ(yes.texts.size(), c.onePage ? 1 : 0);
        EXPECT_EQ(m_doc.GetPathName(), target);
        EXPECT_EQ(m_doc.GetPageCount(), c.onePage ? 1 : 3);
        EXPECT_EQ(m_doc.GetCurrentPage(), c.onePage ? 0 : 1);
        EXPECT_EQ(m_doc.CanPageNext(), !c.onePage);
        // What was written is the document: its page opens again as the page shown.
        CxImage written;
        ASSERT_TRUE(written.Load(target));
        EXPECT_EQ(written.GetNumFrames(), c.onePage ? 1 : 3);
        if (QLatin1String(c.ext) != QLatin1String("jpg") && c.onePage) {
            EXPECT_EQ(written.MakeBitmap(), FaxPages::ToRgb(pages[1]));
        }
    }
}

// A big-endian TIFF of two 16-bit grey pages (the first stored plain, the second LZW with a
// predictor) and a G4 fax page, written with libtiff.
bool WriteBigEndianSixteenBit(const QString& path, const QImage& fax)
{
    TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    bool ok = true;
    for (int i = 0; ok && i < 3; ++i) {
        TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(out, TIFFTAG_PAGENUMBER, i, 3);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (i < 2) {
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 64);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, 16);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 16);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(out, TIFFTAG_COMPRESSION, i == 0 ? COMPRESSION_NONE : COMPRESSION_LZW);
            if (i == 1)
                TIFFSetField(out, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 16);
            std::vector<uint16_t> row(64);
            for (int y = 0; ok && y < 16; ++y) {
                for (int x = 0; x < 64; ++x)
                    row[size_t(x)] = uint16_t(1 + (x + y * 64) * 1000);
                ok = TIFFWriteScanline(out, row.data(), uint32_t(y), 0) == 1;
            }
        } else {
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, fax.width());
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, fax.height());
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, fax.height());
            for (int y = 0; ok && y < fax.height(); ++y)
                ok = TIFFWriteScanline(out, const_cast<uchar*>(fax.constScanLine(y)), uint32_t(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(out);
    }
    TIFFClose(out);
    return ok;
}

// The first bytes of each row of the pages of 16-bit samples, as libtiff hands them out.
std::vector<QByteArray> SixteenBitRows(const QString& path)
{
    std::vector<QByteArray> rows;
    TIFF* in = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!in)
        return rows;
    for (tdir_t page = 0; page < 2 && TIFFSetDirectory(in, page); ++page) {
        uint16_t bits = 0;
        TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
        QByteArray row(int(TIFFScanlineSize(in)), '\0');
        for (uint32_t y = 0; y < 16; ++y) {
            if (bits != 16 || TIFFReadScanline(in, row.data(), y, 0) != 1)
                return {};
            rows.push_back(row);
        }
    }
    TIFFClose(in);
    return rows;
}

TEST_F(CToviImageDocTest, SixteenBitPagesOfABigEndianFileKeepTheirValuesWhenAnotherPageIsSaved)
{
    const QImage fax = FaxPages::MakePage(1728, 200, 4);
    ASSERT_TRUE(WriteBigEndianSixteenBit(Path("be.tif"), fax));
    const std::vector<QByteArray> before = SixteenBitRows(Path("be.tif"));
    ASSERT_EQ(before.size(), 32u);
    // The samples 1 and 1001 as this machine holds them, written by hand.
    ASSERT_EQ(before[0].left(4), QByteArray::fromHex("0100e903"));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("be.tif")));
    ASSERT_TRUE(m_doc.GoToPage(2));
    m_doc.SetPixel(0, 10, 0);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("be.tif")));
    const std::vector<QByteArray> after = SixteenBitRows(Path("be.tif"));
    ASSERT_EQ(after.size(), 32u);
    EXPECT_EQ(after[0].left(4), QByteArray::fromHex("0100e903"));
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "row " << i % 16 << " of page " << i / 16;
    const auto pages = FaxPages::ReadTiff(Path("be.tif"));
    ASSERT_EQ(pages.size(), 3u);
    QImage edited = FaxPages::ToRgb(fax);
    edited.setPixel(10, 0, qRgb(0, 0, 0));
    EXPECT_EQ(pages[2].pixels, edited);
}

TEST_F(CToviImageDocTest, FileCutShortSaysWhichPageWhenOpenedAndAsksBeforeItIsSavedOver)
{
    // Three fax pages, the file cut inside the third page's data: its directory, written after
    // the data, is gone.
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 300, 2),
                                    FaxPages::MakePage(1728, 300, 3)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("two.tif"), {pages[0], pages[1]}));
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cut.tif"), pages));
    const qint64 thirdStarts = QFileInfo(Path("two.tif")).size();
    ASSERT_TRUE(QFile::resize(Path("cut.tif"), thirdStarts + 500));
    QFile file(Path("cut.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray cut = file.readAll();
    file.close();
    {
        BoxRecorder told;
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("cut.tif")));
        EXPECT_EQ(told.texts, QStringList{CutPageText(Path("cut.tif"), 3)});
    }
    EXPECT_EQ(m_doc.GetPageCount(), 2);
    m_doc.SetPixel(0, 10, 10);
    const QString asked = QString::fromUtf8("文件(%1)的第 3 页无法完整读取：保存会覆盖原文件，原文件中该页及其后"
                                            "无法读取的部分将会丢失。是否继续保存?")
                              .arg(Path("cut.tif"));
    {
        // No: nothing is written.
        BoxRecorder no(IDNO);
        EXPECT_FALSE(m_doc.DoSave(Path("cut.tif")));
        EXPECT_EQ(no.texts, QStringList{asked});
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), cut);
        file.close();
        EXPECT_TRUE(m_doc.IsModified());
    }
    {
        // A copy under another name leaves the file as it is, and asks nothing.
        BoxRecorder none(IDNO);
        EXPECT_TRUE(m_doc.DoSave(Path("copy.tif"), false));
        EXPECT_TRUE(none.texts.isEmpty());
    }
    {
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(m_doc.DoSave(Path("cut.tif")));
        EXPECT_EQ(yes.texts, QStringList{asked});
    }
    const auto saved = FaxPages::ReadTiff(Path("cut.tif"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].pixels, FaxPages::ToRgb(pages[1]));
    // Written whole now: the next save asks nothing.
    m_doc.SetPixel(0, 20, 10);
    BoxRecorder after(IDNO);
    EXPECT_TRUE(m_doc.DoSave(Path("cut.tif")));
    EXPECT_TRUE(after.texts.isEmpty());
}

// A fine fax cut inside its last page's directory values, its resolutions (the last 16 bytes):
// libtiff reads that page at the default, standard resolution without a word. The page is taken
// as cut, and what a save keeps are the fine pages before it.
TEST_F(CToviImageDocTest, FileCutInsideAPagesDirectoryValuesIsTakenAsCutThere)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 300, 2),
                                    FaxPages::MakePage(1728, 300, 3)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cut.tif"), pages));
    ASSERT_TRUE(QFile::resize(Path("cut.tif"), QFileInfo(Path("cut.tif")).size() - 16));
    {
        BoxRecorder told;
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("cut.tif")));
        EXPECT_EQ(told.texts, QStringList{CutPageText(Path("cut.tif"), 3)});
    }
    EXPECT_EQ(m_doc.GetPageCount(), 2);
    EXPECT_FALSE(m_doc.GoToPage(2));
    ASSERT_TRUE(m_doc.GoToPage(1));
    m_doc.SetPixel(0, 10, 0);
    {
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(m_doc.DoSave(Path("cut.tif")));
        ASSERT_EQ(yes.texts.size(), 1);
    }
    const auto saved = FaxPages::ReadTiff(Path("cut.tif"));
    ASSERT_EQ(saved.size(), 2u);
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[i].nHeight, 300u);
        EXPECT_EQ(saved[i].fYRes, 196.0f);
        EXPECT_EQ(saved[i].nPageTotal, 2);
    }
    EXPECT_EQ(saved[0].pixels, FaxPages::ToRgb(pages[0]));
    EXPECT_EQ(saved[1].pixels.pixel(10, 0), qRgb(0, 0, 0));
}

TEST_F(CToviImageDocTest, PagesNotEditedAreWrittenAsStored)
{
    // Stored by another writer (bit order from the lowest bit, G3 with fill bits), which a page
    // decoded and encoded again would not keep.
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 400, 1), FaxPages::MakePage(1728, 400, 2),
                                    FaxPages::MakePage(1728, 400, 3)};
    FaxPages::TiffOptions g3;
    g3.nCompression = 3;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("three.tif"), pages, g3));
    const auto stored = FaxPages::ReadTiff(Path("three.tif"));
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("three.tif")));
    ASSERT_TRUE(m_doc.GoToPage(1));
    m_doc.SetPixel(0, 10, 0);
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("three.tif")));
    const auto saved = FaxPages::ReadTiff(Path("three.tif"));
    ASSERT_EQ(saved.size(), 3u);
    for (size_t i : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[i].coded, stored[i].coded);
        EXPECT_EQ(saved[i].pixels, FaxPages::ToRgb(pages[i]));
        EXPECT_EQ(saved[i].nPageNumber, i);
        EXPECT_EQ(saved[i].nPageTotal, 3);
    }
    EXPECT_NE(saved[1].coded, stored[1].coded);
    EXPECT_EQ(saved[1].pixels.pixel(10, 0), qRgb(0, 0, 0));
}

TEST_F(CToviImageDocTest, FileCutInsideAPageKeepsThePagesBeforeItWhenSavedOrSavedAs)
{
    // Directories written before their data: cut inside the third page's data, the file still
    // names that page, whose stored strips now run past the end.
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 300, 2),
                                    FaxPages::MakePage(1728, 300, 3)};
    FaxPages::TiffOptions first;
    first.bDirectoryFirst = true;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cut.tif"), pages, first));
    const auto stored = FaxPages::ReadTiff(Path("cut.tif"));
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_TRUE(QFile::resize(Path("cut.tif"), QFileInfo(Path("cut.tif")).size() - 600));
    {
        BoxRecorder told;
        ASSERT_TRUE(m_doc.OnOpenDocument(Path("cut.tif")));
        ASSERT_EQ(told.texts.size(), 1);
        EXPECT_TRUE(told.texts[0].contains(QString::fromUtf8("第 3 页无法完整读取"))) << told.texts[0].toStdString();
    }
    // The page box offers the pages that open.
    EXPECT_EQ(m_doc.GetPageCount(), 2);
    m_doc.SetPixel(0, 10, 0);
    QImage edited = FaxPages::ToRgb(pages[0]);
    // The page is shown at square pixels; a fine page keeps its rows, so the pixel lands on row 0.
    edited.setPixel(10, 0, qRgb(0, 0, 0));
    const auto readable = [&](const QString& path) {
        SCOPED_TRACE(path.toStdString());
        const auto saved = FaxPages::ReadTiff(path);
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[0].pixels, edited);
        EXPECT_EQ(saved[0].nPageTotal, 2);
        // The page not edited is copied as it was stored.
        EXPECT_EQ(saved[1].coded, stored[1].coded);
        EXPECT_EQ(saved[1].nPageNumber, 1);
        EXPECT_EQ(saved[1].nPageTotal, 2);
    };
    {
        BoxRecorder none(IDNO);
        ASSERT_TRUE(m_doc.DoSave(Path("copy.tif"), false));
        EXPECT_TRUE(none.texts.isEmpty()) << none.texts.join('\n').toStdString();
    }
    readable(Path("copy.tif"));
    {
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(m_doc.DoSave(Path("cut.tif")));
        ASSERT_EQ(yes.texts.size(), 1);
        EXPECT_TRUE(yes.texts[0].contains(QString::fromUtf8("是否继续保存?"))) << yes.texts[0].toStdString();
    }
    readable(Path("cut.tif"));
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CToviImageDocTest, SaveOverAFileWrittenSinceItWasReadAsksFirst)
{
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {FaxPages::MakePage(1728, 300, 1)}));
    CToviImageDoc other;
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("fax.tif")));
    ASSERT_TRUE(other.OnOpenDocument(Path("fax.tif")));
    // Each writes a black pixel of its own: the first at column 10, the second at 20.
    const auto blackAt = [this](int x) {
        const auto saved = FaxPages::ReadTiff(Path("fax.tif"));
        return saved.size() == 1 && saved[0].pixels.pixel(x, 0) == qRgb(0, 0, 0);
    };
    m_doc.SetPixel(0, 10, 0);
    {
        BoxRecorder none;
        ASSERT_TRUE(m_doc.DoSave(Path("fax.tif")));
        EXPECT_TRUE(none.texts.isEmpty());
    }
    other.SetPixel(0, 20, 0);
    const QString asked =
        QString::fromUtf8("文件(%1)在打开后已被其他程序修改：保存会覆盖这些修改。是否继续保存?").arg(Path("fax.tif"));
    {
        // No: the first editor's page stays, and the second keeps its edit to save elsewhere.
        BoxRecorder no(IDNO);
        EXPECT_FALSE(other.DoSave(Path("fax.tif")));
        EXPECT_EQ(no.texts, QStringList{asked});
        EXPECT_TRUE(blackAt(10));
        EXPECT_FALSE(blackAt(20));
        EXPECT_TRUE(other.IsModified());
    }
    {
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(other.DoSave(Path("fax.tif")));
        EXPECT_EQ(yes.texts, QStringList{asked});
        EXPECT_TRUE(blackAt(20));
    }
    // Its own save is what it last read: the next one asks nothing. The first editor is asked now.
    other.SetPixel(0, 30, 0);
    {
        BoxRecorder none(IDNO);
        EXPECT_TRUE(other.DoSave(Path("fax.tif")));
        EXPECT_TRUE(none.texts.isEmpty());
    }
    m_doc.SetPixel(0, 40, 0);
    BoxRecorder no(IDNO);
    EXPECT_FALSE(m_doc.DoSave(Path("fax.tif")));
    EXPECT_EQ(no.texts, QStringList{asked});
    EXPECT_TRUE(blackAt(30));
}

TEST_F(CToviImageDocTest, EmptyFileIsNamedAsEmptyWhenItCannotBeOpened)
{
    for (const char* name : {"empty.tif", "empty.png", "empty"}) {
        SCOPED_TRACE(name);
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        BoxRecorder told;
        EXPECT_FALSE(m_doc.OnOpenDocument(Path(name)));
        EXPECT_EQ(told.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!\n原因：文件是空的（0 字节），其中没有图像。")
                                              .arg(Path(name))});
    }
}

} // namespace
