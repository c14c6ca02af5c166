/*
 * Exercises printing, print preview and the application menu's print items against a running main
 * window. The fixture opens a three-page fax TIFF in a maximized child window and points the
 * application's one printer at a PDF in the test's own folder. The tests then send commands
 * through the main frame or its menu and judge the outcome from the preview widget, the message
 * boxes, or the PDF as outside tools read it. A modal dialog holds up the command that opened it,
 * so its answer has to be queued before the command is sent.
 */
#include "CChildFrame.h"
#include "CMFCRibbonBar.h"
#include "CMainFrame.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorAppTest.h"
#include "EditorTestFiles.h"
#include "FaxPages.h"
#include "PdfTools.h"
#include "SaveScreen.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Answers the next modal dialog of type T once it shows: act on it, then accept it.
template <typename T>
void AnswerNextDialog(std::function<void(T*)> act = {})
{
    // The zero timer fires inside the dialog's own event loop, while the command that opened it is
    // still waiting. It therefore has to be started before that command; started after it, the
    // test would hang in the dialog.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // The cast also gives null when a modal window of another type is up; that window is then
        // left unanswered.
        if (!dialog)
            return;
        if (act)
            act(dialog);
        // Accepting comes after act, so the choices act made are in the dialog when its caller
        // reads them.
        dialog->accept();
    });
}

// The answer of a user who prints into the printer's file: the print dialog's own choice "Print to
// File (PDF)" taken, whatever printers the machine has and whichever is its default.
void ChooseFileOutput(QPrintDialog* dialog)
{
    // Finds the list by the object name Qt's own dialog gives it. A failed ASSERT leaves only this
    // function, so AnswerNextDialog still accepts the dialog and the test does not hang.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // The lookup goes through Qt's translation context, so the entry is also found when the dialog
    // is shown in another language. findText gives -1 for a missing entry, which the next check
    // catches.
    const int file = printers->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    ASSERT_GE(file, 0);
    printers->setCurrentIndex(file);
}

// The width and height in points of the PDF's first page.
QSizeF PdfPageSize(const QString& path)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
    // A line such as "Page size:      595 x 842 pts" gives a width of 595 and a height of 842.
    // Without a match the result is the default QSizeF of -1 by -1, which no real page can equal.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// Pixels of the picture darker than mid grey.
int DarkPixels(const QImage& image)
{
    // The comparison adds 1 for a grey value of 0 to 63 and 0 from 64 up, so the lighter edge
    // pixels of scaled lines stay out of the count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 64;
    return n;
}

// Gives the tests a known three-page document and a printer that writes into a file. A fatal
// failure in SetUp keeps the test body from running, so the tests may use m_child without checking
// it.
class ToviImagePrintTest : public EditorAppTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base class only ends the base's SetUp, so it has to be asked for
        // here before m_app is used.
        EditorAppTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every print of the test goes into a PDF file of its own folder.
        m_app->Printer().setOutputFormat(QPrinter::PdfFormat);
        m_app->Printer().setOutputFileName(Path("out.pdf"));
        // More than one page is needed, or a print of the current page could not be told from a
        // print of the whole document.
        const std::vector<QImage> pages{FaxPages::MakePage(1728, 1000, 1), FaxPages::MakePage(1728, 1000, 2),
                                        FaxPages::MakePage(1728, 1000, 3)};
        ASSERT_TRUE(FaxPages::WriteTiff(Path("three.tif"), pages));
        m_child = m_app->OpenDocumentFile(Path("three.tif"));
        ASSERT_NE(m_child, nullptr);
        m_child->showMaximized();
        // Lets the maximized window take its final size before a test grabs pictures from it or
        // clicks in it.
        QApplication::processEvents();
    }
    QAction* MenuItem(int id) const
    {
        // Menu actions carry their command number in decimal as object name. The search goes down
        // through sub-menus too, and gives null for a number the menu does not have.
        return m_frame->Ribbon()->GetApplicationMenu()->findChild<QAction*>(QString::number(id));
    }

    CChildFrame* m_child = nullptr;
};

TEST_F(ToviImagePrintTest, PreviewShowsThePrintedPageAndChecksItsCommandUntilClosed)
{
    CToviImageDoc* doc = m_child->GetDocument();
    // Moves off the first page, so the one-sheet count below is taken with the document in its
    // middle.
    m_frame->OnCommand(CMainFrame::ID_PAGE_NEXT);
    m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(m_child->IsPreviewShown());
    QPrintPreviewWidget* preview = m_child->PrintPreview();
    ASSERT_NE(preview, nullptr);
    // The print is the document's current page, one sheet.
    EXPECT_EQ(preview->pageCount(), 1);
    // The command has to stay enabled and checked here, because sending it again is how the
    // preview is closed.
    EXPECT_TRUE(MenuItem(CToviImageView::ID_FILE_PRINT_PREVIEW)->isChecked());
    EXPECT_TRUE(MenuItem(CToviImageView::ID_FILE_PRINT_PREVIEW)->isEnabled());
    // The view's own commands rest while the preview stands in for it.
    EXPECT_FALSE(m_frame->Element(CToviImageView::ID_ZOOM_IN)->isEnabled());
    EXPECT_FALSE(m_frame->Element(CToviImageView::ID_TOOL_PENCIL)->isEnabled());
    EXPECT_TRUE(m_frame->Element(CToviImageView::ID_FILE_PRINT)->isEnabled());

    // The sheet is drawn by the view's printing: a page made black turns the sheet dark.
    QApplication::processEvents();
    const int before = DarkPixels(preview->grab().toImage());
    // Changes the document behind the open preview; the preview must follow without being closed
    // and opened again.
    doc->FillRectangle({0, 0}, {1728, 1000}, 0);
    QApplication::processEvents();
    const int after = DarkPixels(preview->grab().toImage());
    // The margin asks for a darkened area rather than a few changed edge pixels: with 500 dark
    // pixels before, at least 1501 are needed after.
    EXPECT_GT(after, before + 1000);
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImagePreview"));

    // The same command that opened the preview now closes it, and the view's own commands must
    // come back with it.
    m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_PREVIEW);
    EXPECT_FALSE(m_child->IsPreviewShown());
    EXPECT_FALSE(MenuItem(CToviImageView::ID_FILE_PRINT_PREVIEW)->isChecked());
    EXPECT_TRUE(m_frame->Element(CToviImageView::ID_ZOOM_IN)->isEnabled());
}

TEST_F(ToviImagePrintTest, PrintFromThePreviewClosesItAndPrintsThroughThePrintDialog)
{
    for (const int id : {CToviImageView::ID_FILE_PRINT, CToviImageView::ID_FILE_PRINT_DIRECT}) {
        SCOPED_TRACE(id);
        // Each command prints into a file of its own, so the second pass cannot succeed on the PDF
        // left by the first.
        const QString pdf = Path(QStringLiteral("preview-%1.pdf").arg(id));
        m_app->Printer().setOutputFileName(pdf);
        m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_PREVIEW);
        ASSERT_TRUE(m_child->IsPreviewShown());
        bool asked = false;
        // The flag is captured by reference, which holds because the dialog is answered before
        // OnCommand returns. It tells a dialog that was answered from one that never came up.
        AnswerNextDialog<QPrintDialog>([&asked](QPrintDialog* dialog) {
            asked = true;
            ChooseFileOutput(dialog);
        });
        m_frame->OnCommand(id);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(m_child->IsPreviewShown());
        EXPECT_FALSE(MenuItem(CToviImageView::ID_FILE_PRINT_PREVIEW)->isChecked());
        // One page out of a document of three shows that printing from the preview keeps to the
        // current page.
        EXPECT_EQ(PdfPages(pdf), 1);
        // The page is placed 8.3 inches wide, as the view prints it.
        EXPECT_TRUE(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).contains(QStringLiteral("1728")));
    }
}

TEST_F(ToviImagePrintTest, PrintSetupChoiceReachesTheNextPrint)
{
    // With no preview open this command prints without a dialog, so no answer is queued; sent from
    // the preview, as in the test before, it does ask.
    m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_DIRECT);
    const QSizeF portrait = PdfPageSize(Path("out.pdf"));
    // The comparison below needs an upright page to start from. It also stops the test when the
    // size could not be read, since -1 is not greater than -1.
    ASSERT_GT(portrait.height(), portrait.width());

    bool shown = false;
    AnswerNextDialog<QPageSetupDialog>([&shown](QPageSetupDialog* dialog) {
        shown = true;
        // Should the button not be found, the dialog is still accepted and the size checks below
        // report the unturned page.
        if (auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape")))
            landscape->click();
    });
    // Returns only after the page setup dialog has been accepted, so the next print already sees
    // the choice.
    MenuItem(CMainFrame::ID_FILE_PRINT_SETUP)->trigger();
    EXPECT_TRUE(shown);
    // A new file name keeps the size read below from being that of the upright print.
    m_app->Printer().setOutputFileName(Path("turned.pdf"));
    m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_DIRECT);
    const QSizeF landscape = PdfPageSize(Path("turned.pdf"));
    // Turning the sheet swaps its sides exactly, 595 by 842 becoming 842 by 595. Both sizes are
    // parsed from the same tool's text, so equal digits give equal numbers.
    EXPECT_DOUBLE_EQ(landscape.width(), portrait.height());
    EXPECT_DOUBLE_EQ(landscape.height(), portrait.width());
}

TEST_F(ToviImagePrintTest, PreviewThatCannotStartSaysTheCommandFailed)
{
    // A document window whose document has no page has nothing to preview.
    auto* empty = new CChildFrame(new CToviImageDoc);
    // The MDI area takes ownership of the window, so the test does not delete it.
    m_frame->MdiArea()->addSubWindow(empty);
    empty->show();
    // The frame has two document windows now; the empty one must be the active one, or the command
    // could act on the three-page document from SetUp.
    m_frame->MdiArea()->setActiveSubWindow(empty);
    BoxRecorder boxes;
    m_frame->OnCommand(CToviImageView::ID_FILE_PRINT_PREVIEW);
    EXPECT_FALSE(empty->IsPreviewShown());
    // Comparing the whole list also demands that exactly one message box appeared.
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("命令失败。")});
}

TEST_F(ToviImagePrintTest, ApplicationMenuPrintItemsAndEmptyRecentArea)
{
    QMenu* menu = m_frame->Ribbon()->GetApplicationMenu();
    QAction* print = MenuItem(CToviImageView::ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(print->menu(), nullptr);
    // The expected sub-items in menu order. A button's text holds its caption with the shortcut
    // letter and, after the line feed, a description.
    const struct {
        int id;
        const char* text;
    } items[] = {{CToviImageView::ID_FILE_PRINT_DIRECT, "快速打印(&Q)\n使用当前选项打印活动文档"},
                 {CToviImageView::ID_FILE_PRINT_PREVIEW, "打印预览(&V)\n显示整页"},
                 {CMainFrame::ID_FILE_PRINT_SETUP, "打印设置(&U)\n更改打印机和打印选项"}};
    QList<QAction*> subItems;
    // Separators are dropped so that entry i lines up with items[i]; the heading is checked
    // further down on the unfiltered list.
    for (QAction* action : print->menu()->actions())
        if (!action->isSeparator())
            subItems.append(action);
    // Has to be fatal, because the loop below indexes three entries.
    ASSERT_EQ(subItems.size(), 3);
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].id);
        EXPECT_EQ(subItems[int(i)]->objectName(), QString::number(items[i].id));
        auto* button = qobject_cast<QToolButton*>(static_cast<QWidgetAction*>(subItems[int(i)])->defaultWidget());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(items[i].text));
    }
    EXPECT_EQ(print->menu()->actions().front()->text(), QString::fromUtf8("预览并打印文档"));

    // The recent-documents area lies between Close and Exit, 300 wide, with no entry.
    auto* area = menu->findChild<QWidget*>(QStringLiteral("RecentFiles"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->width(), 300);
    ASSERT_NE(area->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(area->findChild<QLabel*>()->text(), QString::fromUtf8("最近使用的文档"));
    ASSERT_NE(area->findChild<QListWidget*>(), nullptr);
    EXPECT_EQ(area->findChild<QListWidget*>()->count(), 0);
    const QList<QAction*> actions = menu->actions();
    // Gives the row of the first action with that object name, or -1 when there is none.
    const auto at = [&actions](const QString& name) {
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->objectName() == name)
                return i;
        return -1;
    };
    int areaRow = -1;
    // The area is a widget inside a QWidgetAction, so its row is found by comparing the widget,
    // not a name. If both the area and its neighbours were missing, -1 would be compared with 0
    // and -2, and the checks would still fail.
    for (int i = 0; i < actions.size(); ++i)
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(actions[i]); widgetAction && widgetAction->defaultWidget() == area)
            areaRow = i;
    EXPECT_EQ(areaRow, at(QStringLiteral("57602")) + 1);
    EXPECT_EQ(areaRow, at(QStringLiteral("57665")) - 1);
    // Opening more documents adds nothing to it.
    ASSERT_NE(m_app->OnFileNew(), nullptr);
    EXPECT_EQ(area->findChild<QListWidget*>()->count(), 0);
    // popup returns at once, unlike exec, so the test can go on and save the picture while the
    // menu is open.
    menu->popup(m_frame->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    SaveScreen(menu, QStringLiteral("QMenu-ToviImageApplicationMenu"));
    print->menu()->popup(menu->mapToGlobal(menu->actionGeometry(print).topRight()));
    QApplication::processEvents();
    SaveScreen(print->menu(), QStringLiteral("QMenu-ToviImagePrintMenu"));
    menu->close();
}

TEST_F(ToviImagePrintTest, ClickingTheMenuItemsRunsTheirCommands)
{
    QMenu* menu = m_frame->Ribbon()->GetApplicationMenu();
    QAction* print = MenuItem(CToviImageView::ID_FILE_PRINT);
    // The print item has sub-items and still prints when clicked.
    menu->popup(m_frame->mapToGlobal(QPoint(0, 0)));
    // The menu has to be shown and laid out before the position of its item can be used for a
    // click.
    QApplication::processEvents();
    bool asked = false;
    // Queued ahead of the click, because the click itself runs the command and stays in the print
    // dialog until it is answered.
    AnswerNextDialog<QPrintDialog>([&asked](QPrintDialog* dialog) {
        asked = true;
        ChooseFileOutput(dialog);
    });
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(print).center());
    EXPECT_TRUE(asked);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(PdfPages(Path("out.pdf")), 1);

    // The preview's sub-item opens the preview and is shown pressed while it is open.
    auto* item = static_cast<QWidgetAction*>(MenuItem(CToviImageView::ID_FILE_PRINT_PREVIEW));
    auto* button = qobject_cast<QToolButton*>(item->defaultWidget());
    ASSERT_NE(button, nullptr);
    // Clicks the button inside the menu item rather than triggering the action, so the path from
    // the button to the command is tested as well.
    button->click();
    EXPECT_TRUE(m_child->IsPreviewShown());
    EXPECT_TRUE(button->isChecked());
    button->click();
    EXPECT_FALSE(m_child->IsPreviewShown());
    EXPECT_FALSE(button->isChecked());
}

} // namespace
