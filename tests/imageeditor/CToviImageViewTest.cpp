#include "BgrColor.h"
#include "CChildFrame.h"
#include "CDlgAbout.h"
#include "CMFCRibbonBar.h"
#include "CMainFrame.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorAppTest.h"
#include "EditorTestFiles.h"
#include "FaxPages.h"
#include "ImageEditorArgs.h"
#include "MsgBox.h"
#include "PdfTools.h"
#include "SaveScreen.h"
#include "TestModal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CToviImageViewTest : public EditorAppTest {
protected:
    void SetUp() override
    {
        g_nLineWidth = 1;
        g_nBrushShape = 0;
        EditorAppTest::SetUp();
    }
    void TearDown() override
    {
        g_nLineWidth = 1;
        g_nBrushShape = 0;
        EditorAppTest::TearDown();
    }

    // A white page of the size in a document window; its view.
    CToviImageView* OpenWhite(int width, int height)
    {
        if (!WriteWhitePng(Path("white.png"), width, height))
            return nullptr;
        CChildFrame* child = m_app->OpenDocumentFile(Path("white.png"));
        if (!child)
            return nullptr;
        child->showMaximized();
        QApplication::processEvents();
        m_view = child->GetView();
        m_doc = child->GetDocument();
        return m_view;
    }
    uint32_t At(int x, int y) const
    {
        return m_doc->GetPage()->GetPixelColor(x, int(m_doc->GetPage()->GetHeight()) - y - 1);
    }
    int Marked() const
    {
        int n = 0;
        for (int y = 0; y < int(m_doc->GetPage()->GetHeight()); ++y)
            for (int x = 0; x < int(m_doc->GetPage()->GetWidth()); ++x)
                n += At(x, y) != 0xFFFFFF;
        return n;
    }
    // The pages of a three-page TIFF, written as three.tif.
    std::vector<QImage> WriteThreePages()
    {
        std::vector<QImage> pages{FaxPages::MakePage(300, 200, 1), FaxPages::MakePage(300, 200, 2),
                                  FaxPages::MakePage(300, 200, 3)};
        EXPECT_TRUE(FaxPages::WriteTiff(Path("three.tif"), pages));
        return pages;
    }
    void Drag(Qt::MouseButton button, QPoint from, std::initializer_list<QPoint> moves, QPoint to)
    {
        QWidget* viewport = m_view->viewport();
        QTest::mousePress(viewport, button, Qt::NoModifier, from);
        for (const QPoint& point : moves)
            QTest::mouseMove(viewport, point);
        QTest::mouseRelease(viewport, button, Qt::NoModifier, to);
    }

    CToviImageView* m_view = nullptr;
    CToviImageDoc* m_doc = nullptr;
};

TEST_F(CToviImageViewTest, PencilClickSetsOnePixelAndAStrokeIsOneUndo)
{
    ASSERT_TRUE(OpenWhite(200, 200));
    g_nLineWidth = 4;
    m_frame->OnCommand(CToviImageView::ID_TOOL_PENCIL);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(At(10, 10), 0u);
    EXPECT_EQ(m_doc->UndoCount(), 1);
    Drag(Qt::LeftButton, QPoint(20, 50), {QPoint(60, 50), QPoint(100, 50)}, QPoint(100, 50));
    EXPECT_EQ(m_doc->UndoCount(), 2);
    EXPECT_EQ(At(30, 50), 0u);
    EXPECT_EQ(At(30, 48), 0u); // width 4: rows 48 to 51
    EXPECT_EQ(At(30, 51), 0u);
    EXPECT_EQ(At(30, 52), 0xFFFFFFu);
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    EXPECT_EQ(Marked(), 1);
    EXPECT_TRUE(m_frame->Element(CToviImageView::ID_EDIT_REDO)->isEnabled());
}

// Records the rectangles a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(CToviImageViewTest, AStrokeRepaintsWhatItDrewOnly)
{
    // Larger than the window: the view shows a part of it, scrolled.
    ASSERT_TRUE(OpenWhite(3000, 2000));
    m_view->horizontalScrollBar()->setValue(500);
    m_view->verticalScrollBar()->setValue(300);
    QApplication::processEvents();
    g_nLineWidth = 3;
    for (int tool : {int(CToviImageView::ID_TOOL_PENCIL), int(CToviImageView::ID_TOOL_BRUSH),
                     int(CToviImageView::ID_TOOL_LINE)}) {
        m_frame->OnCommand(tool);
        QApplication::processEvents();
        PaintRecorder recorder(m_view->viewport());
        QWidget* viewport = m_view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QApplication::processEvents();
        if (tool != CToviImageView::ID_TOOL_LINE) {
            // No rubber band to paint: each move paints its own piece.
            QTest::mouseMove(viewport, QPoint(130, 110));
            QApplication::processEvents();
            QTest::mouseMove(viewport, QPoint(160, 100));
            QApplication::processEvents();
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(160, 100));
            QApplication::processEvents();
            EXPECT_FALSE(recorder.painted.isEmpty()) << tool;
            EXPECT_TRUE(QRect(85, 80, 95, 45).contains(recorder.painted.boundingRect()))
                << tool << " painted " << recorder.painted.boundingRect().x() << ","
                << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width() << "x"
                << recorder.painted.boundingRect().height();
        } else {
            QTest::mouseMove(viewport, QPoint(160, 100));
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(160, 100));
            QApplication::processEvents();
        }
        // The strokes lie where they were drawn on the scrolled page.
        EXPECT_EQ(At(600, 400), 0u) << tool;
    }
    EXPECT_EQ(m_doc->UndoCount(), 3);
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    EXPECT_EQ(Marked(), 0);
}

struct ShownCase {
    const char* name;
    uint32_t color; // 0x00BBGGRR
};

// What is drawn shows at once wherever the page shows it, at every zoom and in every colour: each
// client pixel that shows a page pixel drawn on changes, and no other does. On a two-colour
// standard page with a black band, lines one pixel thin across the band and across white paper,
// and down through both.
TEST_F(CToviImageViewTest, EveryPixelDrawnShowsAtOnceAtEveryZoom)
{
    // 200 lines of the file stretched to 445 rows; file rows 0 to 39 (square rows 0 to 88) black.
    QImage original(1728, 200, QImage::Format_Mono);
    original.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    original.fill(0);
    for (int row = 0; row < 40; ++row)
        for (int x = 0; x < 1728; ++x)
            original.setPixel(x, row, 1);
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    ASSERT_TRUE(FaxPages::WriteTiff(Path("band.tif"), {original}, standard));
    CChildFrame* child = m_app->OpenDocumentFile(Path("band.tif"));
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QApplication::processEvents();
    m_view = child->GetView();
    m_doc = child->GetDocument();
    ASSERT_EQ(m_doc->GetPage()->GetImage().format(), QImage::Format_Mono);
    const auto draw = [this](uint32_t color) {
        m_doc->BeginEdit();
        m_doc->DrawThickLine({20, 31}, {150, 31}, color, 1);   // across the band
        m_doc->DrawThickLine({20, 120}, {150, 120}, color, 1); // across white paper
        m_doc->DrawThickLine({97, 5}, {97, 170}, color, 1);    // down through both
        m_doc->DrawThickLine({40, 10}, {140, 160}, color, 1);  // aslant
        m_doc->EndEdit();
    };
    // Zoom steps from the original size: 0 is 1.0, 1 is 1.1, -1 is 1/1.1, -7 is 0.5 and so on.
    for (int steps : {0, 1, 2, 5, 11, -1, -2, -3, -5, -7}) {
        for (const ShownCase& c : {ShownCase{"white", 0xFFFFFF}, ShownCase{"black", 0x000000},
                                   ShownCase{"red", 0x0000FF}, ShownCase{"light blue", 0xEEAE00}}) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom step " << steps);
            m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
            for (int i = 0; i < std::abs(steps); ++i)
                m_frame->OnCommand(steps > 0 ? CToviImageView::ID_ZOOM_IN : CToviImageView::ID_ZOOM_OUT);
            QApplication::processEvents();
            const QImage before = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage pageBefore = m_doc->GetPage()->MakeBitmap();
            draw(c.color);
            QApplication::processEvents();
            const QImage after = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage pageAfter = m_doc->GetPage()->MakeBitmap();
            ASSERT_EQ(before.size(), after.size());
            // The client pixels that show a changed page pixel: those whose point maps to it, or,
            // on a page shown smaller, whose point maps below it and the next point's beyond it.
            int missing = 0, stray = 0, shown = 0;
            for (int y = 0; y < after.height(); ++y) {
                const int top = m_view->ClientToPage(QPoint(0, y)).y();
                const int bottom = std::max(top + 1, m_view->ClientToPage(QPoint(0, y + 1)).y());
                for (int x = 0; x < after.width(); ++x) {
                    const int left = m_view->ClientToPage(QPoint(x, 0)).x();
                    const int right = std::max(left + 1, m_view->ClientToPage(QPoint(x + 1, 0)).x());
                    bool drawn = false;
                    for (int py = top; py < std::min(bottom, pageAfter.height()); ++py)
                        for (int px = left; px < std::min(right, pageAfter.width()); ++px)
                            drawn = drawn || pageAfter.pixel(px, py) != pageBefore.pixel(px, py);
                    const bool changed = after.pixel(x, y) != before.pixel(x, y);
                    shown += drawn && changed;
                    missing += drawn && !changed;
                    stray += changed && !drawn;
                }
            }
            EXPECT_GT(shown, 100);
            EXPECT_EQ(missing, 0) << "client pixels over drawn page pixels that do not show them";
            EXPECT_EQ(stray, 0) << "client pixels that changed over page pixels not drawn on";
            // At the original size and larger, the drawn colour itself.
            if (steps >= 0) {
                QPoint at(0, 0);
                while (m_view->ClientToPage(at).x() < 60)
                    at.rx() += 1;
                while (m_view->ClientToPage(at).y() < 120)
                    at.ry() += 1;
                ASSERT_EQ(m_view->ClientToPage(at), QPoint(60, 120));
                EXPECT_EQ(after.pixel(at) & 0xFFFFFF, RgbOfColor(c.color) & 0xFFFFFF);
            }
            m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
        }
    }
    m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
}

TEST_F(CToviImageViewTest, FileCutShortIsToldOnOpeningAndBeforeItIsSavedOver)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 300, 2)};
    ASSERT_TRUE(FaxPages::WriteTiff(Path("one.tif"), {pages[0]}));
    ASSERT_TRUE(FaxPages::WriteTiff(Path("cut.tif"), pages));
    const qint64 size = QFileInfo(Path("one.tif")).size() + 400;
    ASSERT_TRUE(QFile::resize(Path("cut.tif"), size));
    // Each box is pictured as a message box with its text, and answered No.
    QStringList boxes;
    const MsgBox::Handler previous =
        MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString& caption, unsigned int type) {
            const bool question = (type & MB_TYPEMASK) == MB_YESNO;
            QMessageBox box(QMessageBox::Warning, caption, text,
                            question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
            boxes << text;
            box.show();   // a message box lays its text out only once shown
            EXPECT_TRUE(SaveScreen(&box, question ? QStringLiteral("QMessageBox-ToviImageSaveOverCutFile")
                                                  : QStringLiteral("QMessageBox-ToviImageFileCutShort")));
            return question ? IDNO : IDOK;
        });
    CChildFrame* child = m_app->OpenDocumentFile(Path("cut.tif"));
    ASSERT_NE(child, nullptr);
    child->GetDocument()->SetPixel(0, 10, 10);
    m_frame->OnCommand(CMainFrame::ID_FILE_SAVE);
    MsgBox::setHandler(previous);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("第 2 页无法完整读取"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QString::fromUtf8("是否继续保存?"))) << boxes[1].toStdString();
    EXPECT_EQ(QFileInfo(Path("cut.tif")).size(), size);
    EXPECT_TRUE(child->GetDocument()->IsModified());
}

TEST_F(CToviImageViewTest, LineEndsAtTheLastMovePointAndAClickDrawsNothing)
{
    ASSERT_TRUE(OpenWhite(200, 200));
    m_frame->OnCommand(CToviImageView::ID_TOOL_LINE);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Marked(), 0);
    Drag(Qt::LeftButton, QPoint(10, 20), {QPoint(50, 20)}, QPoint(150, 20));
    EXPECT_EQ(At(10, 20), 0u);
    EXPECT_EQ(At(49, 20), 0u);
    EXPECT_EQ(At(50, 20), 0xFFFFFFu); // neither the end point nor the release point
    EXPECT_EQ(At(100, 20), 0xFFFFFFu);
}

TEST_F(CToviImageViewTest, EraserAndFilledShapesTakeTheirColoursByButton)
{
    ASSERT_TRUE(OpenWhite(200, 200));
    m_frame->SetColor(0, 0x0000FF); // red fore colour
    m_frame->SetColor(1, 0x00FF00); // green back colour
    m_frame->OnCommand(CToviImageView::ID_TOOL_ERASER);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(7, 5));
    EXPECT_EQ(At(5, 5), 0x00FF00u);
    EXPECT_EQ(At(7, 5), 0x0000FFu);

    m_frame->OnCommand(CToviImageView::ID_TOOL_FILLED_RECTANGLE);
    Drag(Qt::LeftButton, QPoint(20, 20), {QPoint(40, 40)}, QPoint(60, 60));
    EXPECT_EQ(At(30, 20), 0x0000FFu); // outlined in the fore colour (the top edge)
    EXPECT_EQ(At(40, 40), 0x00FF00u); // filled in the back colour
    Drag(Qt::RightButton, QPoint(100, 100), {QPoint(120, 120)}, QPoint(140, 140));
    EXPECT_EQ(At(110, 100), 0x00FF00u);
    EXPECT_EQ(At(120, 120), 0x0000FFu);

    m_frame->OnCommand(CToviImageView::ID_TOOL_FILLED_ELLIPSE);
    Drag(Qt::LeftButton, QPoint(100, 20), {QPoint(120, 30)}, QPoint(160, 60));
    EXPECT_EQ(At(130, 40), 0x00FF00u);
    EXPECT_EQ(At(100, 40), 0x0000FFu);

    // The picker sets the back colour under the right button.
    m_frame->OnCommand(CToviImageView::ID_TOOL_PICKER);
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(199, 199));
    EXPECT_EQ(m_frame->GetBackColor(), 0xFFFFFFu);
    // Fill replaces the colour under the point.
    m_frame->OnCommand(CToviImageView::ID_TOOL_FILL);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(At(40, 40), 0x0000FFu);
    EXPECT_EQ(At(30, 30), 0x0000FFu);
    EXPECT_EQ(At(199, 199), 0xFFFFFFu);
}

TEST_F(CToviImageViewTest, CutSelectionLeavesAHoleAndMovedPieceMergesAtItsOffset)
{
    ASSERT_TRUE(OpenWhite(200, 200));
    m_doc->FillRectangle({0, 0}, {200, 200}, 0);
    m_frame->OnCommand(CToviImageView::ID_TOOL_RECT_SELECT);
    Drag(Qt::LeftButton, QPoint(10, 10), {QPoint(20, 20)}, QPoint(30, 40));
    ASSERT_TRUE(m_view->HasSelection());
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
    EXPECT_TRUE(m_frame->Element(CToviImageView::ID_EDIT_CUT)->isEnabled());
    m_frame->Ribbon()->SetActiveCategory(m_frame->Ribbon()->GetCategory(1));
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageSelection"));

    m_frame->OnCommand(CToviImageView::ID_TOOL_MOVE);
    Drag(Qt::LeftButton, QPoint(15, 15), {QPoint(65, 115)}, QPoint(65, 115));
    QRect box;
    ASSERT_TRUE(m_doc->GetSelectionRect(m_view->GetSelectionId(), box));
    m_frame->OnCommand(CToviImageView::ID_TOOL_PENCIL);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(199, 0));
    EXPECT_FALSE(m_view->HasSelection());
    EXPECT_EQ(At(20, 20), 0xFFFFFFu); // the hole stays
    EXPECT_EQ(At(60, 110), 0u);       // the piece's top-left moved by (50, 100)
    EXPECT_EQ(At(80, 120), 0u);

    // Cut: the piece goes to the clipboard and leaves its hole; paste puts it at the corner.
    m_frame->OnCommand(CToviImageView::ID_TOOL_RECT_SELECT);
    Drag(Qt::LeftButton, QPoint(100, 10), {QPoint(110, 20)}, QPoint(120, 30));
    m_frame->OnCommand(CToviImageView::ID_EDIT_CUT);
    EXPECT_FALSE(m_view->HasSelection());
    EXPECT_EQ(At(110, 20), 0xFFFFFFu);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(20, 20));
    m_frame->OnCommand(CToviImageView::ID_EDIT_PASTE);
    ASSERT_TRUE(m_view->HasSelection());
    ASSERT_TRUE(m_doc->GetSelectionRect(m_view->GetSelectionId(), box));
    EXPECT_EQ(box.topLeft(), QPoint(0, 0));
}

TEST_F(CToviImageViewTest, ZoomStepsByTenthsUpToThreeAndTextToolWantsOriginalSize)
{
    ASSERT_TRUE(OpenWhite(100, 100));
    const double steps[] = {1.1, 1.21, 1.331, 1.4641, 1.61051, 1.771561, 1.9487171, 2.14358881, 2.357947691,
                            2.5937424601, 2.85311670611, 3.0};
    for (double expected : steps) {
        m_frame->OnCommand(CToviImageView::ID_ZOOM_IN);
        EXPECT_NEAR(m_view->GetZoomFactor(), expected, 1e-9);
    }
    m_frame->UpdateCommands();
    EXPECT_FALSE(m_frame->Element(CToviImageView::ID_ZOOM_IN)->isEnabled());
    EXPECT_EQ(m_view->ClientToPage(QPoint(30, 60)), QPoint(10, 20));

    m_frame->OnCommand(CToviImageView::ID_TOOL_PENCIL);
    BoxRecorder boxes;
    m_frame->OnCommand(CToviImageView::ID_TOOL_TEXT);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(m_view->GetCurrentTool(), CToviImageView::ID_TOOL_PENCIL);

    m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
    EXPECT_EQ(m_view->GetZoomFactor(), 1.0);
}

struct ZoomBackCase {
    const char* name;
    int out;       // the command that goes to the limit ...
    int back;      // ... and the one that comes back
    double limit;
    int steps;     // steps from 1.0 to the limit
};

// From either limit, as many steps back as it took to get there come back to 1.0 exactly, through
// the factors of the steps out, and there the text tool can be chosen. Steps pressed beyond the
// limit do not count.
TEST_F(CToviImageViewTest, ZoomStepsBackFromALimitComeBackToOriginalSizeWhereTheTextToolWorks)
{
    ASSERT_TRUE(OpenWhite(100, 100));
    const ZoomBackCase cases[] = {
        {"from 0.5", CToviImageView::ID_ZOOM_OUT, CToviImageView::ID_ZOOM_IN, 0.5, 8},
        {"from 3.0", CToviImageView::ID_ZOOM_IN, CToviImageView::ID_ZOOM_OUT, 3.0, 12},
    };
    for (const ZoomBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
        m_frame->OnCommand(CToviImageView::ID_TOOL_PENCIL);
        for (int i = 0; i < c.steps + 3; ++i)
            m_frame->OnCommand(c.out);
        EXPECT_EQ(m_view->GetZoomFactor(), c.limit);
        const int toward = c.back == CToviImageView::ID_ZOOM_IN ? 1 : -1;
        for (int i = c.steps - 1; i >= 0; --i) {
            m_frame->OnCommand(c.back);
            EXPECT_NEAR(m_view->GetZoomFactor(), std::pow(1.1, -toward * i), 1e-12) << i << " steps from 1.0";
        }
        EXPECT_EQ(m_view->GetZoomFactor(), 1.0);
        BoxRecorder boxes;
        m_frame->OnCommand(CToviImageView::ID_TOOL_TEXT);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        EXPECT_EQ(m_view->GetCurrentTool(), CToviImageView::ID_TOOL_TEXT);
    }
}

// A step that lands on a limit takes the scroll range of the new factor and repaints, as the
// steps between do.
TEST_F(CToviImageViewTest, ZoomLandingOnALimitTakesItsScrollRange)
{
    ASSERT_TRUE(OpenWhite(4000, 3000));
    const auto range = [this](double factor) {
        return QSize(std::max(0, int(4000 * factor) - m_view->viewport()->width()),
                     std::max(0, int(3000 * factor) - m_view->viewport()->height()));
    };
    const auto shown = [this] {
        return QSize(m_view->horizontalScrollBar()->maximum(), m_view->verticalScrollBar()->maximum());
    };
    for (int i = 0; i < 8; ++i)
        m_frame->OnCommand(CToviImageView::ID_ZOOM_OUT);
    ASSERT_EQ(m_view->GetZoomFactor(), 0.5);
    EXPECT_EQ(shown(), range(0.5));
    m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
    for (int i = 0; i < 12; ++i)
        m_frame->OnCommand(CToviImageView::ID_ZOOM_IN);
    ASSERT_EQ(m_view->GetZoomFactor(), 3.0);
    EXPECT_EQ(shown(), range(3.0));
    m_frame->OnCommand(CToviImageView::ID_ZOOM_RESET);
    EXPECT_EQ(shown(), range(1.0));
}

TEST_F(CToviImageViewTest, SaveOverAFileWrittenElsewhereIsAskedInAPicturedBox)
{
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {FaxPages::MakePage(1728, 300, 1)}));
    CChildFrame* child = m_app->OpenDocumentFile(Path("fax.tif"));
    ASSERT_NE(child, nullptr);
    // Another program writes the file after the window read it.
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {FaxPages::MakePage(1728, 300, 2)}));
    child->GetDocument()->SetPixel(0, 10, 10);
    QStringList boxes;
    const MsgBox::Handler previous =
        MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString& caption, unsigned int) {
            QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No);
            boxes << text;
            box.show();
            EXPECT_TRUE(SaveScreen(&box, QStringLiteral("QMessageBox-ToviImageFileChangedOnDisk")));
            return IDNO;
        });
    m_frame->OnCommand(CMainFrame::ID_FILE_SAVE);
    MsgBox::setHandler(previous);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("已被其他程序修改"))) << boxes[0].toStdString();
    EXPECT_EQ(FaxPages::ReadTiff(Path("fax.tif"))[0].pixels, FaxPages::ToRgb(FaxPages::MakePage(1728, 300, 2)));
    EXPECT_TRUE(child->GetDocument()->IsModified());
}

TEST_F(CToviImageViewTest, RotationIsAnUndoStepAndTurnsTheSavedSize)
{
    ASSERT_TRUE(OpenWhite(30, 20));
    m_doc->SetPixel(0, 0, 0);
    const int undo = m_doc->UndoCount();
    ASSERT_TRUE(m_doc->OnSaveDocument(Path("white.png")));
    m_frame->OnCommand(CToviImageView::ID_ROTATE_RIGHT);
    EXPECT_EQ(m_doc->GetPage()->GetWidth(), 20u);
    EXPECT_EQ(m_doc->GetLoadedWidth(), 20);
    EXPECT_EQ(m_doc->UndoCount(), undo + 1);
    EXPECT_TRUE(m_doc->IsModified());
    // Undone, the page is the one saved again.
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    EXPECT_EQ(m_doc->GetPage()->GetWidth(), 30u);
    EXPECT_EQ(m_doc->GetLoadedWidth(), 30);
    EXPECT_FALSE(m_doc->IsModified());
    m_frame->OnCommand(CToviImageView::ID_EDIT_REDO);
    EXPECT_EQ(m_doc->GetPage()->GetWidth(), 20u);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(CToviImageViewTest, UndoAfterARotationGivesThePageBackWithItsSize)
{
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    const QImage original = FaxPages::MakePage(1728, 1100, 6);
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {original}, standard));
    CChildFrame* child = m_app->OpenDocumentFile(Path("fax.tif"));
    ASSERT_NE(child, nullptr);
    m_doc = child->GetDocument();
    m_doc->FillRectangle({0, 0}, {40, 40}, 0);
    m_frame->OnCommand(CToviImageView::ID_ROTATE_RIGHT);
    // The turn first, then the box.
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    ASSERT_TRUE(m_doc->OnSaveDocument(Path("unturned.tif")));
    auto pages = FaxPages::ReadTiff(Path("unturned.tif"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pixels.size(), QSize(1728, 1100));
    EXPECT_EQ(pages[0].pixels.pixel(5, 5), qRgb(0, 0, 0));
    m_frame->OnCommand(CToviImageView::ID_EDIT_UNDO);
    ASSERT_TRUE(m_doc->OnSaveDocument(Path("undone.tif")));
    pages = FaxPages::ReadTiff(Path("undone.tif"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pixels, FaxPages::ToRgb(original));

    // Redo brings the turned page with the box back, saved at the turned size.
    m_frame->OnCommand(CToviImageView::ID_EDIT_REDO);
    m_frame->OnCommand(CToviImageView::ID_EDIT_REDO);
    ASSERT_TRUE(m_doc->OnSaveDocument(Path("redone.tif")));
    pages = FaxPages::ReadTiff(Path("redone.tif"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pixels.size(), QSize(1100, 1728));
    EXPECT_EQ(pages[0].pixels.pixel(1090, 5), qRgb(0, 0, 0)); // the box, turned to the top right
}

TEST_F(CToviImageViewTest, RotatedPageIsAskedForAtTheCloseAndKeptWhenItsSaveIsDeclined)
{
    ASSERT_TRUE(OpenWhite(30, 20));
    CChildFrame* child = m_frame->ActiveChild();
    ASSERT_NE(child, nullptr);
    const QString asked = QString::fromUtf8("是否保存对 white.png 的更改?");
    for (const int id : {CToviImageView::ID_ROTATE_LEFT, CToviImageView::ID_ROTATE_RIGHT}) {
        SCOPED_TRACE(id);
        m_frame->OnCommand(id);
        BoxRecorder cancel(IDCANCEL);
        EXPECT_FALSE(child->close());
        EXPECT_EQ(cancel.texts, QStringList{asked});
    }
    // Another program writes the file; the save at the close is declined at the question whether
    // to write over it: the window stays open with its turned page, still to be saved.
    ASSERT_TRUE(WriteWhitePng(Path("white.png"), 50, 50));
    QStringList boxes;
    const MsgBox::Handler previous =
        MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes << text;
            return text.contains(QString::fromUtf8("已被其他程序修改")) ? IDNO : IDYES;
        });
    EXPECT_FALSE(child->close());
    MsgBox::setHandler(previous);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], asked);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(m_doc->UndoCount(), 2);
    EXPECT_EQ(QImage(Path("white.png")).size(), QSize(50, 50));
    EXPECT_EQ(m_frame->MdiArea()->subWindowList().size(), 1);
}

TEST_F(CToviImageViewTest, SameToolTwiceDropsTheFloatingPieceAnotherToolMergesIt)
{
    ASSERT_TRUE(OpenWhite(200, 200));
    m_doc->FillRectangle({0, 0}, {200, 200}, 0);
    // Chosen twice in a row: a new gesture throws the floating piece away and its hole stays.
    m_frame->OnCommand(CToviImageView::ID_TOOL_RECT_SELECT);
    m_frame->OnCommand(CToviImageView::ID_TOOL_RECT_SELECT);
    Drag(Qt::LeftButton, QPoint(10, 10), {QPoint(30, 30)}, QPoint(30, 30));
    ASSERT_TRUE(m_view->HasSelection());
    Drag(Qt::LeftButton, QPoint(100, 100), {QPoint(120, 120)}, QPoint(120, 120));
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
    EXPECT_EQ(At(110, 110), 0xFFFFFFu); // the new piece's hole

    // After a choice of another tool, the piece is merged back before the next gesture.
    m_frame->OnCommand(CToviImageView::ID_TOOL_PENCIL);
    m_frame->OnCommand(CToviImageView::ID_TOOL_RECT_SELECT);
    Drag(Qt::LeftButton, QPoint(150, 150), {QPoint(170, 170)}, QPoint(170, 170));
    EXPECT_EQ(At(110, 110), 0u);
    EXPECT_EQ(At(160, 160), 0xFFFFFFu);
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
}

// Types a name into the save dialog's name field as a user would. selectFile() leaves the field
// alone while it has the keyboard focus, which it takes or not depending on when the dialog
// became active, and a file selected in the list (the offered one) goes before the typed name:
// either way the dialog would ask whether to replace the offered file. The name is written into
// the field and the list's selection dropped, with no event in between.
void TypeName(QFileDialog* dialog, const QString& path)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
    if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
        list->selectionModel()->clearSelection();
}

TEST_F(CToviImageViewTest, SaveAsAddsTheChosenTypesExtensionAndWritesItsFormat)
{
    const std::vector<QImage> pages = WriteThreePages();
    CChildFrame* child = m_app->OpenDocumentFile(Path("three.tif"));
    ASSERT_NE(child, nullptr);
    QString offered, filter;
    QStringList filters;
    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->selectedFiles().value(0);
        filter = dialog->selectedNameFilter();
        filters = dialog->nameFilters();
        // A name typed without extension, the offered type kept.
        TypeName(dialog, Path("copy"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_frame->OnCommand(CMainFrame::ID_FILE_SAVE_AS);
    // The document's name, with the type's extension.
    EXPECT_EQ(offered.toStdString(), Path("three.tif").toStdString());
    EXPECT_EQ(filter, QString::fromUtf8("TIFF 图像 (*.tif *.tiff)"));
    // The types are named in the user's language, as the open dialog names them.
    EXPECT_EQ(filters, (QStringList{QString::fromUtf8("BMP 图像 (*.bmp)"), QString::fromUtf8("GIF 图像 (*.gif)"),
                                    QString::fromUtf8("JPEG 图像 (*.jpg *.jpeg)"), QString::fromUtf8("PNG 图像 (*.png)"),
                                    QString::fromUtf8("TIFF 图像 (*.tif *.tiff)"),
                                    QString::fromUtf8("JPEG-2000 图像 (*.j2k *.jp2)")}));
    EXPECT_FALSE(QFileInfo::exists(Path("copy")));
    const auto saved = FaxPages::ReadTiff(Path("copy.tif"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].pixels, FaxPages::ToRgb(pages[2]));
    EXPECT_EQ(child->GetDocument()->GetPathName(), Path("copy.tif"));
}

TEST_F(CToviImageViewTest, SaveAsPngOfAThreePageFaxLeavesTheShownPageAlone)
{
    const std::vector<QImage> pages = WriteThreePages();
    CChildFrame* child = m_app->OpenDocumentFile(Path("three.tif"));
    ASSERT_NE(child, nullptr);
    m_frame->OnCommand(CMainFrame::ID_PAGE_NEXT);
    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectNameFilter(dialog->nameFilters().value(3)); // PNG
        TypeName(dialog, Path("page.png"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    BoxRecorder yes(IDYES);
    m_frame->OnCommand(CMainFrame::ID_FILE_SAVE_AS);
    ASSERT_EQ(yes.texts.size(), 1);
    EXPECT_TRUE(yes.texts[0].startsWith(QString::fromUtf8("PNG 文件只能保存一页：只保存当前的第 2 页"))) << yes.texts[0].toStdString();
    CToviImageDoc* doc = child->GetDocument();
    EXPECT_EQ(doc->GetPathName(), Path("page.png"));
    EXPECT_EQ(doc->GetPageCount(), 1);
    // The page box offers the one page, and there is no next page to step to.
    auto* box = m_frame->findChild<QComboBox*>(QStringLiteral("32799"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(m_frame->GetSelectedPage(), 0);
    EXPECT_FALSE(m_frame->Element(CMainFrame::ID_PAGE_NEXT)->isEnabled());
    m_frame->OnCommand(CMainFrame::ID_PAGE_NEXT);
    EXPECT_EQ(yes.texts.size(), 1);
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageSavedAsPng"));
    CxImage written;
    ASSERT_TRUE(written.Load(Path("page.png")));
    EXPECT_EQ(written.MakeBitmap(), FaxPages::ToRgb(pages[1]));
}

TEST(PrintSizeTest, FaxPagesPrintAtFaxPaperSize)
{
    struct Case {
        int width, height;
        double inchesWide, inchesTall;
    };
    for (const Case& c : {Case{1728, 2443, 8.3, 10.6}, Case{1728, 1000, 8.3, 1000 * 10.6 / 2292},
                          Case{2000, 1728, 2000 * 10.6 / 2292, 8.3}, Case{3000, 1728, 10.6, 8.3}}) {
        const QSizeF size = CToviImageView::PrintSizeInches(c.width, c.height);
        EXPECT_DOUBLE_EQ(size.width(), c.inchesWide);
        EXPECT_DOUBLE_EQ(size.height(), c.inchesTall);
    }
}

TEST_F(CToviImageViewTest, PrintsThePageIntoAPdf)
{
    ASSERT_TRUE(OpenWhite(1728, 1000));
    m_doc->FillRectangle({0, 0}, {1728, 1000}, 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("page.pdf"));
    m_view->OnPrint(printer);
    EXPECT_EQ(PdfPages(Path("page.pdf")), 1);
    // The page's picture is placed 8.3 inches wide (597.6 points).
    const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path("page.pdf")});
    EXPECT_TRUE(list.contains(QStringLiteral("1728"))) << list.toStdString();
}

TEST_F(CToviImageViewTest, PageBoxFollowsTheActiveDocument)
{
    const std::vector<QImage> pages = WriteThreePages();
    CChildFrame* three = m_app->OpenDocumentFile(Path("three.tif"));
    ASSERT_NE(three, nullptr);
    auto* box = m_frame->findChild<QComboBox*>(QStringLiteral("32799"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    m_frame->MdiArea()->setActiveSubWindow(three);
    m_frame->OnCommand(CMainFrame::ID_PAGE_NEXT);
    EXPECT_EQ(three->GetDocument()->GetCurrentPage(), 1);
    EXPECT_EQ(m_frame->GetSelectedPage(), 1);
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImage"));
    ASSERT_TRUE(OpenWhite(50, 50));
    EXPECT_EQ(box->count(), 1);
    m_frame->MdiArea()->setActiveSubWindow(three);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(m_frame->GetSelectedPage(), 1);
}

TEST_F(CToviImageViewTest, FrameColoursAndMousePane)
{
    m_frame->SetColor(2, 0x123456);
    EXPECT_EQ(m_frame->GetForeColor(), 0u);
    EXPECT_EQ(m_frame->GetBackColor(), 0xFFFFFFu);
    m_frame->OnCommand(CMainFrame::ID_SWAP_COLORS);
    EXPECT_EQ(m_frame->GetForeColor(), 0xFFFFFFu);
    EXPECT_EQ(m_frame->GetBackColor(), 0u);
    EXPECT_EQ(CMainFrame::ColorList().size(), 70);
    EXPECT_STREQ(CMainFrame::ColorList()[10 + 7].name, "Purple, Accent 4, Lighter 80%");
    EXPECT_EQ(CMainFrame::ColorList()[10 + 7].rgb, 0xE5DFEBu);
    ASSERT_TRUE(OpenWhite(100, 100));
    QTest::mouseMove(m_view->viewport(), QPoint(12, 34));
    const auto labels = m_frame->findChildren<QLabel*>();
    bool shown = false;
    for (const QLabel* label : labels)
        shown |= label->text() == QStringLiteral("X(12),Y(34)");
    EXPECT_TRUE(shown);
}

TEST_F(CToviImageViewTest, ToolButtonsCarryTheirLabelsAndCommands)
{
    const struct {
        int id;
        const char* label;
    } tools[] = {{32774, "选择"},     {32775, "矩形选择"}, {32776, "圆形选择"}, {32777, "任意选择"},
                 {32778, "铅笔"},     {32779, "橡皮"},     {32780, "画刷"},     {32781, "填充"},
                 {32782, "吸管"},     {32783, "直线"},     {32784, "椭圆"},     {32785, "填充椭圆"},
                 {32786, "正方形"},   {32787, "填充正方形"}, {32788, "文字"}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.id);
        const auto* button = qobject_cast<QAbstractButton*>(m_frame->Element(tool.id));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(tool.label));
    }
    // The commands by their numbers: 32778 draws with the fore colour, 32779 rubs out with the
    // back colour, 32771 zooms in and 32773 out.
    ASSERT_TRUE(OpenWhite(40, 40));
    m_frame->OnCommand(32778);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(At(5, 6), 0u);
    m_frame->OnCommand(32779);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(At(5, 6), 0xFFFFFFu);
    m_frame->OnCommand(32771);
    EXPECT_NEAR(m_view->GetZoomFactor(), 1.1, 1e-9);
    m_frame->OnCommand(32773);
    m_frame->OnCommand(32773);
    EXPECT_NEAR(m_view->GetZoomFactor(), 1.0 / 1.1, 1e-9);
}

TEST(CDlgAboutTest, ShowsTheVersion)
{
    CDlgAbout about;
    const auto* version = about.findChild<QLabel*>(QStringLiteral("1227"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString::fromUtf8("ToviImage图像编辑版本 1.1.1.0314"));
    SaveScreen(&about, QStringLiteral("CDlgAbout-ToviImage"));
}

TEST(ToviImageAppTest, MissingFileNamedOnTheCommandLineIsReported)
{
    ResetImageArgs();
    BoxRecorder boxes;
    CToviImageApp app({QStringLiteral("/F:/nonexistent/a.tif"), QStringLiteral("/U:a"), QStringLiteral("/C:0")});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("打开文件(/nonexistent/a.tif)失败!!!"));
    EXPECT_TRUE(app.MainFrame()->MdiArea()->subWindowList().isEmpty());
    ResetImageArgs();
}

} // namespace
