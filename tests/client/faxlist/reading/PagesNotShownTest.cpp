// Faxes whose pages cannot be shown for want of disk space, in the list and in the reading window:
// a fax whose pages the disk refused when it arrived (the library files it marked), and a stored
// fax whose readable copy the disk cannot take. Neither is called damaged, each says why, and
// neither counts as read.
#include "CDBFaxRec.h"
#include "CFaxManager.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CFaxViewFrame.h"
#include "CPreferences.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "FaxListColumns.h"
#include "FaxListFixture.h"
#include "FaxPages.h"
#include "FileSizeLimit.h"
#include "PreviewFolderHost.h"
#include "StoredCipher.h"
#include "TestPump.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QDir>
#include <QStatusBar>

#include <optional>

namespace {

class PagesNotShownTest : public FaxListFixture {
protected:
    PreviewFolderHost previewHost;

    void SetUp() override
    {
        FaxListFixture::SetUp();
        DialogBuilder::SetTextSource(LoadUiString);
        previewHost.InstallFor(userFolder);
        boxes.clear();
    }
    void TearDown() override
    {
        CloseFaxViewFrames();
        PumpUntil([] { return CFaxViewFrame::OpenFrames().empty(); });
        CServer::SetUserInfo(UserInfo_s(), true);
        FaxListFixture::TearDown();
    }

    // An unread received fax of three pages; with a file, its pages are stored enciphered in the
    // user's receive folder, uncompressed: their readable copy is larger than a writer's buffer.
    int AddReceived(int subType, bool withFile)
    {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = subType;
        rec.Type = QStringLiteral("01");
        rec.Status = QStringLiteral("06");
        rec.Title = QStringLiteral("Order");
        rec.PageNum = 3;
        if (withFile) {
            QString folder = GetReceiveFilePath(CServer::GetUserInfo(), true);
            CreateDirs(folder);
            rec.StorePath = folder + QStringLiteral("order.tif");
            FaxPages::TiffOptions plain;
            plain.nCompression = 1;
            EXPECT_TRUE(FaxPages::WriteTiff(rec.StorePath, {FaxPages::MakePage(1728, 200, 1), FaxPages::MakePage(1728, 200, 2),
                                                            FaxPages::MakePage(1728, 200, 3)}, plain));
            EXPECT_TRUE(EncryptFile(rec.StorePath, QStringLiteral("reader")));
        }
        return CDBFaxRec::AddFaxRec(rec);
    }

    static void Click(CToviFaxCView& view, int recId) { ClickRow(view, recId); }

    static Record_s Stored(int recId)
    {
        Record_s rec;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, recId));
        return rec;
    }
    static bool Unread(int recId) { return (Stored(recId).SubType & 1) == 0; }
};

TEST_F(PagesNotShownTest, AFaxWhosePagesWereNotStoredIsListedSoAndSaysWhyWhenOpenedAndStaysUnread)
{
    const int fax = AddReceived(SUBTYPE_PAGES_NOT_STORED, false);
    const QString notStored = LoadUiString(40412);
    CToviFaxCView view;
    CFaxManager::FillList(&view, userFolder, true);
    EXPECT_EQ(view.Model()->Text(view.FindRowByRecID(fax), COL_STATUS), LoadUiString(40411));

    Click(view, fax);
    EXPECT_EQ(boxes, std::vector<QString>{notStored});
    EXPECT_TRUE(previewHost.previewed.empty()) << "there is no file to show";
    EXPECT_TRUE(Unread(fax));
    EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(fax)));

    boxes.clear();
    CFaxViewFrame* window = OpenFaxViewFrame(Stored(fax), true);
    EXPECT_EQ(boxes, std::vector<QString>{notStored});
    EXPECT_EQ(window->statusBar()->currentMessage(), notStored);
    EXPECT_TRUE(Unread(fax));
}

TEST_F(PagesNotShownTest, AFaxWithoutRoomForItsReadableCopyIsNotCalledDamagedAndStaysUnread)
{
    const int fax = AddReceived(0, true);
    CToviFaxCView view;
    CFaxManager::FillList(&view, userFolder, true);
    {
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.Active());
        Click(view, fax);
        EXPECT_EQ(boxes, std::vector<QString>{NoRoomToShowText()});
        EXPECT_TRUE(Unread(fax));
        EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(fax)));

        boxes.clear();
        CFaxViewFrame* window = OpenFaxViewFrame(Stored(fax), true);
        EXPECT_EQ(boxes, std::vector<QString>{NoRoomToShowText()});
        EXPECT_EQ(window->statusBar()->currentMessage(), NoRoomToShowText());
        EXPECT_TRUE(Unread(fax));
    }
    EXPECT_TRUE(NoRoomToShowText().contains(QDir::toNativeSeparators(GetPrivateTempDir())));
    EXPECT_EQ(QDir(GetPrivateTempDir()).entryList(QDir::Files).size(), 0) << "no cut copy is left behind";

    // With room again the same fax shows its pages and is read.
    boxes.clear();
    Click(view, fax);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(previewHost.frame.GetPreview()->m_nPageCount, 3);
    EXPECT_FALSE(Unread(fax));
}

} // namespace
