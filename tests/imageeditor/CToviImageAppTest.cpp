// The editor as the fax client starts it, on a real main frame: the file named on the command line
// is a tab like any other, drawn on with the ribbon's tools and saved back.
#include "CChildFrame.h"
#include "CMFCRibbonBar.h"
#include "CMainFrame.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorTestFiles.h"
#include "FaxPages.h"
#include "ImageEditorArgs.h"
#include "SaveScreen.h"
#include "StoredCipher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CToviImageAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetImageArgs();
        g_nLineWidth = 1;
    }
    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        ResetImageArgs();
        g_nLineWidth = 1;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Starts the editor with the arguments, shown, its events handled.
    void Start(const QStringList& arguments)
    {
        m_app = std::make_unique<CToviImageApp>(arguments);
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->MainFrame();
        m_frame->activateWindow();
        QApplication::processEvents();
    }
    // Starts the editor as the client does on its stored (enciphered) fax of user alice; its path.
    QString StartOnStoredFax(const QStringList& more = {})
    {
        const QString stored = Path("stored.tif");
        if (!FaxPages::WriteTiff(stored, {FaxPages::MakePage(1728, 1000, 1)}) || !EncryptFile(stored, QStringLiteral("alice")))
            return QString();
        Start(QStringList{"/F:" + stored, QStringLiteral("/U:alice"), QStringLiteral("/C:1")} + more);
        return stored;
    }
    QString TabText() const
    {
        const QTabBar* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
        return tabs && tabs->count() > 0 ? tabs->tabText(0) : QString();
    }
    // The application menu's item of the command.
    QAction* MenuItem(int id) const
    {
        return m_frame->Ribbon()->GetApplicationMenu()->findChild<QAction*>(QString::number(id));
    }
    // Clicks the ribbon's button of the command, as the user does; false when it is greyed.
    bool Click(int id)
    {
        QWidget* element = m_frame->Element(id);
        if (!element || !element->isEnabled())
            return false;
        QTest::mouseClick(element, Qt::LeftButton, Qt::NoModifier, element->rect().center());
        QApplication::processEvents();
        return true;
    }
    void Drag(QPoint from, QPoint to)
    {
        QWidget* viewport = m_frame->ActiveView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CToviImageApp> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(CToviImageAppTest, FaxNamedOnTheCommandLineIsATabThatStaysEditable)
{
    // A standard fax page, 98 lines per inch, as the client hands it over.
    FaxPages::TiffOptions standard;
    standard.fYRes = 98;
    const QImage original = FaxPages::MakePage(1728, 1100, 7);
    ASSERT_TRUE(FaxPages::WriteTiff(Path("fax.tif"), {original}, standard));
    Start({"/F:" + Path("fax.tif"), QStringLiteral("/U:x"), QStringLiteral("/C:0")});

    const QList<QMdiSubWindow*> windows = m_frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    // A tab fills the area: no inner window with a title bar of its own.
    EXPECT_TRUE(windows[0]->isMaximized());
    EXPECT_EQ(windows[0]->widget()->geometry().top(), windows[0]->contentsRect().top());
    EXPECT_EQ(m_frame->ActiveChild(), windows[0]);

    m_frame->Ribbon()->SetActiveCategory(m_frame->Ribbon()->GetCategory(1));
    QApplication::processEvents();
    ASSERT_TRUE(Click(CToviImageView::ID_TOOL_PENCIL));
    // The document's commands stay for the user after the click.
    for (int id : {int(CToviImageView::ID_TOOL_LINE), int(CToviImageView::ID_ZOOM_IN), int(CMainFrame::ID_FILE_SAVE)})
        EXPECT_TRUE(m_frame->Element(id)->isEnabled()) << id;
    ASSERT_EQ(m_frame->ActiveView()->GetCurrentTool(), CToviImageView::ID_TOOL_PENCIL);
    Drag(QPoint(100, 50), QPoint(100, 500));
    EXPECT_TRUE(m_frame->Element(CToviImageView::ID_EDIT_UNDO)->isEnabled());
    // The working file is saved under its own name only.
    ASSERT_NE(MenuItem(CMainFrame::ID_FILE_SAVE_AS), nullptr);
    EXPECT_FALSE(MenuItem(CMainFrame::ID_FILE_SAVE_AS)->isEnabled());
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageCommandLine"));
    ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
    EXPECT_FALSE(m_frame->ActiveChild()->GetDocument()->IsModified());

    // The line is on the saved page, scaled back to 98 lines per inch; the rest is as it was.
    const auto pages = FaxPages::ReadTiff(Path("fax.tif"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].pixels.size(), QSize(1728, 1100));
    const QImage before = FaxPages::ToRgb(original);
    for (int y = 30; y < 210; ++y)
        EXPECT_EQ(pages[0].pixels.pixel(100, y), qRgb(0, 0, 0)) << y;
    int changed = 0;
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < 1728; ++x)
            changed += (x < 99 || x > 101) && pages[0].pixels.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(changed, 0);
}

TEST_F(CToviImageAppTest, PlainFileArgumentsAreOpened)
{
    ASSERT_TRUE(WriteWhitePng(Path("a.png"), 40, 30));
    ASSERT_TRUE(WriteWhitePng(Path("b.png"), 20, 10));
    BoxRecorder boxes;
    Start({Path("a.png"), Path("b.png"), Path("missing.png")});
    const QList<QMdiSubWindow*> windows = m_frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(static_cast<CChildFrame*>(windows[0])->GetDocument()->GetPathName(), Path("a.png"));
    EXPECT_EQ(static_cast<CChildFrame*>(windows[1])->GetDocument()->GetPathName(), Path("b.png"));
    // A file that cannot be opened says so, as the open command does.
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!").arg(Path("missing.png"))});
    // Not the client's working file: Save As is offered.
    ASSERT_NE(MenuItem(CMainFrame::ID_FILE_SAVE_AS), nullptr);
    EXPECT_TRUE(MenuItem(CMainFrame::ID_FILE_SAVE_AS)->isEnabled());
}

TEST_F(CToviImageAppTest, WorkingFileIsSavedAsTiffWhateverItsName)
{
    // The client's file may be of any type; the editor writes a fax TIFF back.
    ASSERT_TRUE(FaxPages::ToRgb(FaxPages::MakePage(1728, 1000, 2)).save(Path("shown.bmp"), "BMP"));
    Start({"/F:" + Path("shown.bmp"), QStringLiteral("/U:x"), QStringLiteral("/C:0")});
    ASSERT_NE(m_frame->ActiveChild(), nullptr);
    m_frame->ActiveChild()->GetDocument()->FillRectangle({0, 0}, {50, 50}, 0);
    ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
    QFile file(Path("shown.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("II*\0", 4));
    file.close();
    const auto pages = FaxPages::ReadTiff(Path("shown.bmp"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pixels.size(), QSize(1728, 1000));
    EXPECT_EQ(pages[0].pixels.pixel(10, 10), qRgb(0, 0, 0));
}

TEST_F(CToviImageAppTest, FailedStoreKeepsTheEditUntilSavedOrGivenUp)
{
    const QString stored = StartOnStoredFax();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NE(m_frame->ActiveChild(), nullptr);
    CToviImageDoc* doc = m_frame->ActiveChild()->GetDocument();
    const QString copy = g_strWorkFile;
    ASSERT_NE(copy, stored);
    doc->FillRectangle({0, 0}, {50, 50}, 0);

    // The stored file cannot be replaced (a folder stands in its place): the save says so and
    // nothing of the edit is given up.
    ASSERT_TRUE(QFile::rename(stored, Path("stored.away")));
    ASSERT_TRUE(QDir().mkdir(stored));
    {
        BoxRecorder boxes;
        ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(stored)) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(copy));
    }
    EXPECT_TRUE(doc->IsModified());
    m_app->ExitInstance();
    EXPECT_TRUE(QFileInfo::exists(copy));

    // Once the place is free, the next save stores the edit and the copy goes at the end.
    ASSERT_TRUE(QDir().rmdir(stored));
    ASSERT_TRUE(QFile::rename(Path("stored.away"), stored));
    {
        BoxRecorder boxes;
        ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(DecryptFileTo(stored, Path("plain.tif"), QStringLiteral("alice")));
    EXPECT_EQ(FaxPages::ReadTiff(Path("plain.tif"))[0].pixels.pixel(10, 10), qRgb(0, 0, 0));
    m_app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(CToviImageAppTest, UnstoredEditGivenUpAtCloseRemovesTheCopy)
{
    const QString stored = StartOnStoredFax();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NE(m_frame->ActiveChild(), nullptr);
    const QString copy = g_strWorkFile;
    m_frame->ActiveChild()->GetDocument()->FillRectangle({0, 0}, {50, 50}, 0);
    ASSERT_TRUE(QFile::remove(stored));
    ASSERT_TRUE(QDir().mkdir(stored));
    {
        BoxRecorder boxes;
        ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
    }
    // Close: the save question, answered No, gives the edit up.
    {
        BoxRecorder no(IDNO);
        m_frame->ActiveChild()->close();
        EXPECT_EQ(no.texts.size(), 1);
    }
    QApplication::processEvents();
    EXPECT_TRUE(m_frame->MdiArea()->subWindowList().isEmpty());
    m_app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(CToviImageAppTest, TabAndQuestionsNameTheFaxAsTheClientDoes)
{
    // The client's name for the fax, with what a title cannot show: a line break and a direction
    // override.
    const QString stored = StartOnStoredFax({QString::fromUtf8("/N:季度报表\n[*] \u202E第二版")});
    ASSERT_FALSE(stored.isEmpty());
    CChildFrame* child = m_frame->ActiveChild();
    ASSERT_NE(child, nullptr);
    CToviImageDoc* doc = child->GetDocument();
    ASSERT_NE(g_strWorkFile, stored);
    const QString name = QString::fromUtf8("季度报表 [*] 第二版");
    EXPECT_EQ(doc->GetTitle(), name);
    EXPECT_EQ(TabText(), name);
    doc->FillRectangle({0, 0}, {50, 50}, 0);
    QApplication::processEvents();
    EXPECT_EQ(TabText(), name + QLatin1Char('*'));
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageFaxName"));
    // Saved, the fax keeps its name.
    ASSERT_TRUE(Click(CMainFrame::ID_FILE_SAVE));
    EXPECT_EQ(doc->GetTitle(), name);
    doc->FillRectangle({0, 0}, {60, 60}, 0);
    {
        BoxRecorder cancel(IDCANCEL);
        child->close();
        EXPECT_EQ(cancel.texts, QStringList{QString::fromUtf8("是否保存对 %1 的更改?").arg(name)});
    }
    EXPECT_EQ(m_frame->MdiArea()->subWindowList().size(), 1);
}

TEST_F(CToviImageAppTest, StoredFaxWithoutANameIsCalledByItsFile)
{
    const QString stored = StartOnStoredFax();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NE(m_frame->ActiveChild(), nullptr);
    // The stored file's name, not that of the deciphered copy.
    EXPECT_EQ(m_frame->ActiveChild()->GetDocument()->GetTitle(), QStringLiteral("stored.tif"));
    EXPECT_EQ(TabText(), QStringLiteral("stored.tif"));
}

} // namespace
