/*
 * Checks the window around the fax viewer: its page box, buttons and button pictures must match
 * the state of the viewer inside it. The tests write small TIFF faxes into a temporary folder,
 * open them with OpenFax, act through the page box or a button's QAction, and read back texts,
 * enabled states and the current page. g_bComposePreview is global and settles which kind of
 * window a new frame becomes, so it is set before the constructor runs, and a test that turns it
 * on turns it off again.
 */
#include "CFaxPreviewFrame.h"

#include "CFaxPreview.h"
#include "FaxPages.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "ToolbarPictures.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QString WriteFax(const QTemporaryDir& dir, int nPages)
{
    std::vector<QImage> pages;
    for (int i = 0; i < nPages; ++i)
        pages.push_back(FaxPages::MakePage(1728, 2200, i + 1));
    const QString path = dir.filePath(QStringLiteral("frame.tif"));
    // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function returning
    // QString cannot do; after a failed write the path is still handed back.
    EXPECT_TRUE(FaxPages::WriteTiff(path, pages));
    return path;
}

} // namespace

TEST(CFaxPreviewFrame, PageBoxFollowsTheViewerAndTakesPageNumbers)
{
    QTemporaryDir dir;
    const QString path = WriteFax(dir, 5);
    g_bComposePreview = false;
    CFaxPreviewFrame frame;
    frame.resize(700, 560);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(frame.Action(ID_VIEW_ZOOMIN)->isEnabled());
    EXPECT_FALSE(frame.OpenFax(QString(), 0, false));

    ASSERT_TRUE(frame.OpenFax(path, 3, false));
    EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("1/5"));
    EXPECT_FALSE(frame.Action(ID_VIEW_FIRSTPAGE)->isEnabled());
    EXPECT_TRUE(frame.Action(ID_VIEW_NEXTPAGE)->isEnabled());

    // Enter in the page box goes to the typed page.
    frame.PageBox()->setText(QStringLiteral("3"));
    QTest::keyClick(frame.PageBox(), Qt::Key_Return);
    // The box counts pages from 1 and m_nCurPage from 0, so a typed 3 becomes index 2.
    EXPECT_EQ(frame.GetPreview()->m_nCurPage, 2);
    EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("3/5"));
    EXPECT_TRUE(frame.Action(ID_VIEW_FIRSTPAGE)->isEnabled());

    // The buttons run the viewer's commands.
    frame.Action(ID_VIEW_LASTPAGE)->trigger();
    EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("5/5"));
    EXPECT_FALSE(frame.Action(ID_VIEW_NEXTPAGE)->isEnabled());
    frame.Action(ID_VIEW_FITWINDOW)->trigger();
    SaveScreen(&frame, QStringLiteral("CFaxPreviewFrame"));

    // A refused number puts the position back.
    MsgBox::Handler old = MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    // With 5 pages, 9 is out of range; the handler above answers the message that comes with the
    // refusal.
    frame.PageBox()->setText(QStringLiteral("9"));
    QTest::keyClick(frame.PageBox(), Qt::Key_Return);
    MsgBox::setHandler(old);
    EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("5/5"));

    // Windows that do not exist yet keep their commands disabled.
    for (int nID : {32866, 32868, 32870})
        EXPECT_FALSE(frame.Action(nID)->isEnabled()) << nID;
    EXPECT_EQ(frame.Action(32862), nullptr);

    frame.CloseFax();
    EXPECT_FALSE(frame.Action(ID_VIEW_ZOOMIN)->isEnabled());
}

TEST(CFaxPreviewFrame, ComposeWindowsGetTheirOwnButtons)
{
    g_bComposePreview = true;
    CFaxPreviewFrame compose;
    // Turned off before the first expectation: compose keeps the kind it was built with in
    // m_bCompose, and the next frame becomes a reading window.
    g_bComposePreview = false;
    CFaxPreviewFrame reading;
    EXPECT_TRUE(compose.m_bCompose);
    EXPECT_FALSE(reading.m_bCompose);
    for (int nID : {32862, 32867, 32870, 32871, 32872})
        EXPECT_NE(compose.Action(nID), nullptr) << nID;
    EXPECT_EQ(compose.Action(32866), nullptr);
    EXPECT_NE(reading.Action(32866), nullptr);
    EXPECT_EQ(reading.PageBar()->objectName(), QStringLiteral("190"));
    EXPECT_EQ(reading.Action(ID_VIEW_ZOOMIN)->toolTip(), QStringLiteral("放大"));
}

// Every button of the page toolbar and of the position bar shows its own picture, its text as the
// tip; the boxes stand in place of theirs.
TEST(CFaxPreviewFrame, EveryButtonShowsItsPicture)
{
    struct Case {
        bool compose;
        int buttons;
    };
    // Both windows share ten viewer buttons; the reading window adds three (13) and the compose
    // window five (15). The page box is not counted.
    for (const Case& c : {Case{false, 13}, Case{true, 15}}) {
        g_bComposePreview = c.compose;
        CFaxPreviewFrame frame;
        EXPECT_EQ(frame.PageBar()->iconSize(), QSize(20, 20));
        EXPECT_EQ(ExpectToolbarPictures(frame.PageBar()), c.buttons) << c.compose;
        EXPECT_EQ(ExpectToolbarPictures(frame.HeaderBar()), 2) << c.compose;
        if (c.compose) {
            frame.ShowOverlayBar(true);
            frame.resize(760, 300);
            SaveScreen(&frame, QStringLiteral("CFaxPreviewFrame-compose"));
        }
    }
    g_bComposePreview = false;
}

// A button's picture is the cell of the bar's strip at the button's place, so the commands must
// stand in the strip's order: zoom in, zoom out, turn left, turn right, original size, fit,
// first, previous, page box, next, last, then the window's own editing buttons.
TEST(CFaxPreviewFrame, ButtonsStandInTheOrderOfTheirPictures)
{
    struct Case {
        bool compose;
        QStringList ids;
    };
    // Empty entries stand for separators, which the loop below records the same way, so their
    // places are checked too.
    const QStringList viewer = {"32794", "32795", "32829", "32830", "32831", "32836", "",
                                "32832", "32834", "32877", "32835", "32833", ""};
    for (const Case& c : {Case{false, viewer + QStringList{"32866", "32868", "32870"}},
                          Case{true, viewer + QStringList{"32862", "32867", "32870", "32871", "32872"}}}) {
        g_bComposePreview = c.compose;
        CFaxPreviewFrame frame;
        QStringList ids;
        for (QAction* action : frame.PageBar()->actions()) {
            if (action->isSeparator()) {
                ids << QString();
                continue;
            }
            QWidget* widget = frame.PageBar()->widgetForAction(action);
            const QString id = action->objectName();
            // An action without a name of its own, as for a box placed in the bar, is known by its
            // widget's name.
            ids << (id.isEmpty() && widget ? widget->objectName() : id);
        }
        EXPECT_EQ(ids, c.ids) << c.compose;
    }
    g_bComposePreview = false;
}

TEST(CFaxPreviewFrame, FileThatShowsNoPageTurnsTheButtonsOff)
{
    QTemporaryDir dir;
    const QString path = WriteFax(dir, 2);
    g_bComposePreview = false;
    CFaxPreviewFrame frame;
    ASSERT_TRUE(frame.OpenFax(path, 0, false));
    ASSERT_TRUE(frame.Action(ID_VIEW_NEXTPAGE)->isEnabled());

    const QString damaged = dir.filePath(QStringLiteral("damaged.tif"));
    {
        QFile file(damaged);
        // The length is given because the text holds a zero byte that would end it early: 4 header
        // bytes, 10 characters and the closing zero make 15. Leaving the block closes the file, so
        // the bytes are written out before the frame opens it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("II*\0not a page", 15) == 15);
    }
    // The two-page fax is still open here, so the refused file must also undo the button states
    // that fax had set.
    EXPECT_FALSE(frame.OpenFax(damaged, 0, false));
    for (int nID : {ID_VIEW_ZOOMIN, ID_VIEW_ROTATERIGHT, ID_VIEW_FITWINDOW, ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE})
        EXPECT_FALSE(frame.Action(nID)->isEnabled()) << nID;
    EXPECT_FALSE(frame.PageBox()->isEnabled());
}
