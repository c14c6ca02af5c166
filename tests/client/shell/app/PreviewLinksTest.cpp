// The page viewer's page deletion asks the page chooser of this build, in delete mode.
#include "CDlgDelPage.h"
#include "CFaxPreview.h"
#include "CPreferences.h"
#include "CReportList.h"
#include "CServer.h"
#include "FaxPages.h"
#include "MsgBox.h"
#include "PreviewLinks.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

// Deletes one page of a three-page TIFF through the viewer's command 32870 and checks the view and
// the file afterwards. The command is enabled only while the dialogs are linked, even with a fax
// open. Two answers are prepared before it runs: a message box handler that says yes, and a timer
// that works the page chooser.
TEST(PreviewLinks, PageDeletionAsksThePageChooser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 1100, 1), FaxPages::MakePage(1728, 1100, 2),
                                           FaxPages::MakePage(1728, 1100, 3)}));
    UserInfo_s user;
    user.LoginID = QStringLiteral("links");
    CServer::SetUserInfo(user, false);
    GetPreferences();
    QStringList boxes;
    const MsgBox::Handler old = MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes << text;
        return IDYES;
    });

    CFaxPreview view;
    view.resize(400, 300);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    EXPECT_FALSE(view.IsCommandEnabled(32870));
    LinkPreviewDialogs();
    ASSERT_TRUE(view.IsCommandEnabled(32870));

    // The chooser opens with no page ticked; page 2 is ticked and confirmed.
    int shown = 0;
    int ticked = -1;
    // OnCommand does not return while the chooser is open, so the answer comes from a timer served
    // by the dialog's own event loop. It looks every 10 ms until the active modal window is the
    // chooser.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgDelPage*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so that no later tick answers a second time.
        answer.stop();
        shown = dialog->PageList()->topLevelItemCount();
        ticked = static_cast<int>(dialog->GetCheckedPages().size());
        dialog->PageList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dialog->OnOK();
    });
    answer.start(10);
    ASSERT_TRUE(view.OnCommand(32870));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(ticked, 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定删除选定的页吗?")});
    EXPECT_EQ(view.m_nPageCount, 2);
    // The file is read back as well: 3 - 1 = 2 pages must be on disk, not just in the view.
    EXPECT_EQ(FaxPages::ReadTiff(path).size(), 2u);

    UnlinkPreviewDialogs();
    EXPECT_FALSE(view.IsCommandEnabled(32870));
    MsgBox::setHandler(old);
}
