// The main window's channel command and the library's channel message over a real main window and
// user database: the double click on the channel pane shows and hides the one dialog, and 0x86F
// refreshes it while it is shown.
#include "CClientDBManager.h"
#include "CDBChStatus.h"
#include "CDlgChStatus.h"
#include "CMainFrame.h"
#include "CSortListCtrl.h"
#include "ChannelStatusLink.h"
#include "Linkwork.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

CDlgChStatus* OpenDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CDlgChStatus*>(widget))
            return dialog;
    return nullptr;
}

TEST(ChannelStatusLink, ThePaneTogglesTheDialogAndChannelMessagesRefreshItWhileShown)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("channels")));
    ChStatus_s status;
    status.RecordID = 3;
    status.ChID = 1;
    status.CardID = QStringLiteral("C1");
    status.ChStatus = QStringLiteral("空闲");
    status.ChNumber = QStringLiteral("8001");
    ASSERT_TRUE(CDBChStatus::AddChStatus(status));
    {
        CMainFrame frame;
        frame.show();
        LinkChannelStatus();
        EXPECT_TRUE(frame.IsCommandEnabled(199));
        // The double click on the channel pane is the command.
        QLabel* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("199"));
        ASSERT_NE(pane, nullptr);
        QTest::mouseDClick(pane, Qt::LeftButton);
        CDlgChStatus* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialog->ChannelList()->GetItemCount(), 1);

        // 0x86F after the library stored the new state.
        status.ChStatus = QStringLiteral("接收中");
        ASSERT_TRUE(CDBChStatus::ModiChStatus(status));
        SendMessage(frame.Handle(), WM_LW_CHSTATUS, reinterpret_cast<WParam>(&status));
        EXPECT_EQ(dialog->ChannelList()->GetItemText(0, 3), QStringLiteral("接收中"));
        EXPECT_EQ(frame.StatusPaneText(5), QStringLiteral("[1(8001)]-接收中"));

        // Hidden by the second double click: the message leaves it alone, the next show reads.
        frame.OnCommand(199);
        EXPECT_FALSE(dialog->isVisible());
        status.ChStatus = QStringLiteral("发送中");
        ASSERT_TRUE(CDBChStatus::ModiChStatus(status));
        SendMessage(frame.Handle(), WM_LW_CHSTATUS, reinterpret_cast<WParam>(&status));
        EXPECT_EQ(dialog->ChannelList()->GetItemText(0, 3), QStringLiteral("接收中"));
        frame.OnCommand(199);
        EXPECT_EQ(OpenDialog(), dialog) << "made once";
        EXPECT_EQ(dialog->ChannelList()->GetItemText(0, 3), QStringLiteral("发送中"));

        UnlinkChannelStatus();
        EXPECT_FALSE(frame.IsCommandEnabled(199));
        EXPECT_EQ(OpenDialog(), nullptr);
        frame.OnClose();
    }
    CClientDBManager::Disconnect();
}

} // namespace
