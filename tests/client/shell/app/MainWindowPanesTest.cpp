// The main window's panes over a real user database: which faxes the list shows for a folder.
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CServer.h"
#include "MainFrameServices.h"
#include "MainWindowPanes.h"

#include <QWidget>

#include <gtest/gtest.h>

// Stores one fax in each of the folders 4, 5, 2 and 1, builds the panes through the frame's
// services and then selects folders in the tree, reading the outcome from the list's model. The
// three panes are created before Attach, which has to succeed before the tree and the list are
// used.
TEST(MainWindowPanes, TheFaxFolderShowsItsOwnFaxesWithTheReceivedAndFailedOnes)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("panes")));
    UserInfo_s user;
    user.SUserID = 4;
    user.LoginID = QStringLiteral("panes");
    user.SUserName = QStringLiteral("Panes");
    CServer::SetUserInfo(user, true);
    auto add = [](int folderId) {
        Record_s rec;
        rec.FolderID = folderId;
        rec.SubType = 1;
        return CDBFaxRec::AddFaxRec(rec);
    };
    const int received = add(4);
    const int failed = add(5);
    const int filed = add(2);
    const int inbox = add(1);
    // Declared outside the block so that the panes go first and their parent window after them.
    QWidget window;
    {
        MainWindowPanes panes;
        MainFrameServices& services = GetMainFrameServices();
        services.createFaxBar(&window);
        services.createListView(&window);
        services.createPreview(&window);
        ASSERT_TRUE(panes.Attach());
        CFaxTree* tree = panes.FaxBar()->Tree();
        CToviFaxCView* list = panes.ListView();
        tree->setCurrentItem(tree->FindFolderItem(2));
        // One fax of its own plus those of folders 4 and 5 make 3 rows; folder 1's stays out.
        EXPECT_EQ(list->Model()->rowCount(), 3);
        for (int recId : {received, failed, filed})
            EXPECT_GE(list->FindRowByRecID(recId), 0) << recId;
        EXPECT_EQ(list->FindRowByRecID(inbox), -1);
        // It does not work the other way round: folder 4 lists its single fax alone.
        tree->setCurrentItem(tree->FindFolderItem(4));
        EXPECT_EQ(list->Model()->rowCount(), 1);
        tree->setCurrentItem(tree->FindFolderItem(1));
        EXPECT_EQ(list->Model()->rowCount(), 1);
    }
    CServer::SetUserInfo(UserInfo_s(), true);
    CClientDBManager::Disconnect();
}
