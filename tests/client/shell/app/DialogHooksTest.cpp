// The fax list's and the page viewer's hooks run the dialogs of this build and hand back what the
// user chose there: the subject, the searched record, the batch orders with their mode, and the
// header-footer and cover templates.
#include "CClientDBManager.h"
#include "CDBCover.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CDlgCover.h"
#include "CDlgFaxSearch.h"
#include "CDlgFaxSend.h"
#include "CDlgFaxTitle.h"
#include "CDlgFooter.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "FaxListLinks.h"
#include "FaxListWindows.h"
#include "PreviewDialogs.h"
#include "PreviewLinks.h"
#include "TestModal.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

// Plays the user in five kinds of dialog in turn: a database gets one fax, one footer and one
// cover, the hooks are linked, and each hook is then called with a handler queued for the dialog
// it opens. The handler has to be queued first, because the hook returns only once the dialog has
// been answered, with the choice in its reference arguments. The user, the database connection and
// the hook tables are shared by the process, so the end undoes all three.
TEST(DialogHooks, TheDialogsAnswerTheHooksOfTheListAndTheViewer)
{
    GetPreferences();
    UserInfo_s user;
    user.SUserID = 6;
    user.LoginID = QStringLiteral("hooks");
    CServer::SetUserInfo(user, true);
    ASSERT_TRUE(CClientDBManager::ConnectDB(user.LoginID));
    Record_s rec;
    rec.Type = QStringLiteral("01");
    rec.FolderID = 4;
    rec.Title = QStringLiteral("订单传真");
    rec.OrderNum = QStringLiteral("A001");
    const int recId = CDBFaxRec::AddFaxRec(rec);
    FooterListInf_s footer;
    footer.FooterID = 3;
    footer.FooterName = QStringLiteral("页眉");
    ASSERT_TRUE(CDBFooter::AddFooter(footer));
    CoverListInf_s cover;
    cover.CoverID = 4;
    cover.CoverName = QStringLiteral("封面");
    ASSERT_TRUE(CDBCover::AddCover(cover));
    LinkFaxListCommands();
    LinkPreviewDialogs();
    FaxListWindows& windows = GetFaxListWindows();

    OnNextModal<CDlgFaxTitle>([](CDlgFaxTitle* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1211"))->setText(QStringLiteral("新主题"));
        dialog->OnOK();
    });
    QString subject;
    ASSERT_TRUE(windows.askSubject(nullptr, QStringLiteral("旧"), subject));
    EXPECT_EQ(subject, QStringLiteral("新主题"));

    OnNextModal<CDlgFaxSearch>([](CDlgFaxSearch* dialog) {
        // The text is only the front half of the stored title 订单传真, so a partial match must bring
        // the fax up as row 0.
        dialog->findChild<QLineEdit*>(QStringLiteral("1290"))->setText(QStringLiteral("订单"));
        dialog->OnSearch();
        dialog->ResultList()->topLevelItem(0)->setSelected(true);
        dialog->OnView();
    });
    int folderId = 0, foundId = 0;
    ASSERT_TRUE(windows.searchFax(nullptr, folderId, foundId));
    EXPECT_EQ(folderId, 4);
    EXPECT_EQ(foundId, recId);
    OnNextModal<CDlgFaxSearch>([](CDlgFaxSearch* dialog) { dialog->reject(); });
    EXPECT_FALSE(windows.searchFax(nullptr, folderId, foundId));

    const QString csv = QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(QStringLiteral("orders.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("申请编号,发送页\nA001,2\n").toUtf8());
    // Closed before the import so that the buffered lines are in the file when the dialog opens it
    // by name.
    file.close();
    // The same file goes through both modes: with mail false, OnSendFax must give send true and
    // mail false; with mail true, the reverse. The heading line is no order, so one pair is left,
    // A001 with 2.
    for (const bool mail : {false, true}) {
        OnNextModal<CDlgFaxSend>([csv, mail](CDlgFaxSend* dialog) {
            dialog->ImportFile(csv);
            mail ? dialog->OnSendMail() : dialog->OnSendFax();
        });
        FaxBatchRequest request;
        ASSERT_TRUE(windows.askBatch(nullptr, request));
        EXPECT_EQ(request.orders, (std::vector<StringPair>{{QStringLiteral("A001"), QStringLiteral("2")}}));
        EXPECT_EQ(request.send, !mail);
        EXPECT_EQ(request.mail, mail);
    }

    OnNextModal<CDlgFooter>([](CDlgFooter* dialog) { dialog->OnOK(); });
    int templateId = 0;
    std::vector<int32_t> pages;
    ASSERT_TRUE(GetPreviewDialogs().chooseFooter(nullptr, 2, templateId, pages));
    EXPECT_EQ(templateId, 3);
    // Of a document of two pages, with nothing changed in the dialog, both are chosen, counted
    // from 1.
    EXPECT_EQ(pages, (std::vector<int32_t>{1, 2}));
    OnNextModal<CDlgCover>([](CDlgCover* dialog) { dialog->OnOK(); });
    // templateId still holds 3 from the footer here, so the 4 expected below can only come from
    // the cover dialog.
    ASSERT_TRUE(GetPreviewDialogs().chooseCover(nullptr, templateId));
    EXPECT_EQ(templateId, 4);

    UnlinkPreviewDialogs();
    UnlinkFaxListCommands();
    EXPECT_FALSE(windows.askSubject || windows.searchFax || windows.askBatch);
    EXPECT_FALSE(GetPreviewDialogs().chooseFooter || GetPreviewDialogs().chooseCover);
    CClientDBManager::Disconnect();
    CServer::SetUserInfo(UserInfo_s(), true);
}
