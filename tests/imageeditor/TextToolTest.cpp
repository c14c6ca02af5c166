#include "CChildFrame.h"
#include "CDlgText.h"
#include "CGDIText.h"
#include "CMainFrame.h"
#include "CTextEditCtrl.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorAppTest.h"
#include "EditorTestFiles.h"
#include "SaveScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CGDIObjectTest, HandlesAreFoundInTheirOrder)
{
    struct Case {
        int left, top, right, bottom, x, y, result, kind;
    };
    const Case cases[] = {
        {10, 10, 50, 40, 10, 10, 5, CGDIObject::TopLeft},     {10, 10, 50, 40, 51, 9, 4, CGDIObject::TopRight},
        {10, 10, 50, 40, 9, 41, 4, CGDIObject::BottomLeft},   {10, 10, 50, 40, 50, 40, 5, CGDIObject::BottomRight},
        {10, 10, 50, 40, 30, 11, 2, CGDIObject::Top},         {10, 10, 50, 40, 9, 25, 3, CGDIObject::Left},
        {10, 10, 50, 40, 50, 25, 3, CGDIObject::Right},       {10, 10, 50, 40, 30, 40, 2, CGDIObject::Bottom},
        {10, 10, 50, 40, 30, 25, 1, CGDIObject::Inside},      {10, 10, 50, 40, 60, 60, 0, CGDIObject::None},
        // Reversed across only: the corners swap their diagonals.
        {50, 10, 10, 40, 50, 10, 4, CGDIObject::TopLeft},     {50, 10, 10, 40, 10, 40, 4, CGDIObject::BottomRight},
        // Reversed both ways: as a plain rectangle.
        {50, 40, 10, 10, 50, 40, 5, CGDIObject::TopLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CGDIText box;
        box.m_nLeft = c.left;
        box.m_nTop = c.top;
        box.m_nRight = c.right;
        box.m_nBottom = c.bottom;
        EXPECT_EQ(box.HitHandle(c.x, c.y, 1, 1), c.result);
        EXPECT_EQ(box.m_nHandle, c.kind);
    }
}

TEST(CGDIObjectTest, GesturesCreateMoveAndResize)
{
    CGDIText box;
    box.OnButtonDown(10, 20);
    box.OnMouseMove(60, 50);
    box.OnButtonUp(60, 50);
    EXPECT_EQ(QRect(QPoint(box.m_nLeft, box.m_nTop), QPoint(box.m_nRight, box.m_nBottom)),
              QRect(QPoint(10, 20), QPoint(60, 50)));
    EXPECT_FALSE(box.m_bCreating);
    box.m_bMoving = true;
    box.OnButtonDown(30, 30);
    box.OnMouseMove(35, 28);
    EXPECT_EQ(box.m_nLeft, 15);
    EXPECT_EQ(box.m_nBottom, 48);
    box.OnButtonUp(35, 28);
    box.m_bResizing = true;
    box.m_nHandle = CGDIObject::Right;
    box.OnButtonDown(65, 30);
    box.OnMouseMove(75, 99);
    EXPECT_EQ(box.m_nRight, 75);
    EXPECT_EQ(box.m_nBottom, 48);
    box.CenterOn(0, 0);
    EXPECT_EQ(box.m_nLeft + box.m_nRight, -1 + 1); // (15 + 75) / 2 = 45 lands on 0
}

TEST(CGDITextTest, LayoutWrapsInsideTheBoxAndStopsAtItsEdges)
{
    CGDIText box;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const int w = metrics.horizontalAdvance(QLatin1Char('W'));
    box.m_nRight = 10 * w;
    box.m_nBottom = 3 * h;
    // An empty box holds the closing line feed only.
    ASSERT_TRUE(box.Layout(font));
    EXPECT_EQ(box.m_strWrapped, QStringLiteral("\n"));
    EXPECT_EQ(box.m_nLines, 1);
    // Line feeds and the right edge break lines; a carriage return is a character.
    box.m_strText = QStringLiteral("WW\r\nWWWWWWWWWWWW");
    ASSERT_TRUE(box.Layout(font));
    EXPECT_EQ(box.m_strWrapped, QStringLiteral("WW\r\nWWWWWWWWWW\nWW\n"));
    EXPECT_EQ(box.m_nLines, 3);
    // Past the bottom the text is cut; the lines do not grow with it.
    box.m_strText = QString(100, QLatin1Char('W'));
    ASSERT_TRUE(box.Layout(font));
    EXPECT_EQ(box.m_nLines, 4);
    EXPECT_TRUE(box.m_strWrapped.startsWith(QString(10, QLatin1Char('W')) + QLatin1Char('\n')));
    box.m_strText = QString(1000, QLatin1Char('W'));
    ASSERT_TRUE(box.Layout(font));
    EXPECT_EQ(box.m_nLines, 4);
    // A box narrower than a character lays nothing out and keeps the last layout.
    const QString before = box.m_strWrapped;
    box.m_nRight = w - 1;
    EXPECT_FALSE(box.Layout(font));
    EXPECT_EQ(box.m_strWrapped, before);
}

class TextToolTest : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        ASSERT_TRUE(WriteWhitePng(Path(QStringLiteral("white.png")), 400, 300));
        CChildFrame* child = m_app->OpenDocumentFile(Path(QStringLiteral("white.png")));
        ASSERT_NE(child, nullptr);
        child->showMaximized();
        QApplication::processEvents();
        m_view = child->GetView();
        m_doc = child->GetDocument();
        m_frame->OnCommand(CToviImageView::ID_TOOL_TEXT);
    }
    int Marked() const
    {
        int n = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                n += m_doc->GetPage()->GetPixelColor(x, 299 - y) != 0xFFFFFF;
        return n;
    }
    void DragBox()
    {
        QWidget* viewport = m_view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(viewport, QPoint(200, 100));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        QApplication::processEvents();
    }

    // The main window becomes the active one, as when the user clicks on it.
    void ActivateFrame()
    {
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_frame; }));
    }
    // The dialog becomes the active window by itself, with its text field focused, and what is
    // typed where the focus is (as a user types) goes into the field.
    void ExpectTyping(CDlgText* dialog, const QString& text)
    {
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        ASSERT_EQ(QApplication::focusWidget(), dialog->findChild<CTextEditCtrl*>());
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    CToviImageView* m_view = nullptr;
    CToviImageDoc* m_doc = nullptr;
};

TEST_F(TextToolTest, DraggedBoxTakesTheDialogsTextAndAClickBesideItDrawsIt)
{
    DragBox();
    CDlgText* dialog = m_view->TextDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    dialog->findChild<CTextEditCtrl*>()->setPlainText(QStringLiteral("HI"));
    SaveScreen(dialog, QStringLiteral("CDlgText"));
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_NE(m_view->TextBox(), nullptr);
    EXPECT_EQ(m_view->TextBox()->m_strText, QStringLiteral("HI"));
    EXPECT_EQ(m_view->TextBox()->m_nSize, 20);
    EXPECT_EQ(Marked(), 0);
    // A click inside changes nothing; one beside the box draws the text and leaves the tool.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(Marked(), 0);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
    EXPECT_GT(Marked(), 0);
    EXPECT_EQ(m_view->GetCurrentTool(), 0);
    EXPECT_EQ(m_view->TextBox(), nullptr);
    EXPECT_EQ(m_doc->UndoCount(), 1);
    // The text lies in the box.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (m_doc->GetPage()->GetPixelColor(x, 299 - y) != 0xFFFFFF) {
                EXPECT_GE(x, 20);
                EXPECT_GE(y, 20);
                EXPECT_LT(y, 100);
            }
}

TEST_F(TextToolTest, TheDialogTakesTypingAtOnce)
{
    // The main window is active when the dialog opens, the dialog is hidden between boxes, and a
    // button clicked with the mouse takes the focus: each opening must make the dialog the active
    // window with its text field focused all the same. Closed by OK, then by Cancel.
    for (const char* button : {"1", "2", "1"}) {
        SCOPED_TRACE(button);
        ActivateFrame();
        DragBox();
        CDlgText* dialog = m_view->TextDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
        ExpectTyping(dialog, QStringLiteral("hi"));
        auto* clicked = dialog->findChild<QPushButton*>(QLatin1String(button));
        QTest::mouseClick(clicked, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        if (QLatin1String(button) == QLatin1String("2")) {
            EXPECT_EQ(m_view->TextBox(), nullptr);
        } else {
            ASSERT_NE(m_view->TextBox(), nullptr);
            EXPECT_EQ(m_view->TextBox()->m_strText, QStringLiteral("hi"));
            QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
            EXPECT_GT(Marked(), 0);
        }
        m_frame->OnCommand(CToviImageView::ID_TOOL_TEXT);
    }
    // Left open while the user went back to the page, and opened again on the box: it comes to
    // the front and takes the typing.
    ActivateFrame();
    DragBox();
    CDlgText* dialog = m_view->TextDialog();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    ExpectTyping(dialog, QStringLiteral("a"));
    dialog->findChild<QComboBox*>(QStringLiteral("1007"))->setFocus();
    ActivateFrame();
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ExpectTyping(dialog, QStringLiteral("b"));
    EXPECT_TRUE(dialog->GetText().endsWith(QLatin1Char('b')));
}

TEST_F(TextToolTest, CancelDiscardsTheBoxAndSizesOutsideTheRangeAreRefused)
{
    DragBox();
    CDlgText* dialog = m_view->TextDialog();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
    BoxRecorder boxes;
    for (const char* size : {"0", "1639", "x"})
        dialog->OnSizeChosen(QString::fromLatin1(size));
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(dialog->GetFormat().height, 20);
    dialog->OnSizeChosen(QStringLiteral("1638"));
    EXPECT_EQ(dialog->GetFormat().height, 1638);
    dialog->OnSizeChosen(QStringLiteral("1"));
    EXPECT_EQ(dialog->GetFormat().height, 1);
    dialog->OnSizeChosen(QStringLiteral("20"));
    EXPECT_EQ(dialog->GetFormat().height, 20);
    EXPECT_EQ(boxes.texts.size(), 3);
    dialog->findChild<CTextEditCtrl*>()->setPlainText(QStringLiteral("gone"));
    dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_EQ(m_view->TextBox(), nullptr);
    EXPECT_EQ(m_view->GetCurrentTool(), 0);
    EXPECT_EQ(Marked(), 0);
    EXPECT_EQ(m_doc->UndoCount(), 0);
}

} // namespace
