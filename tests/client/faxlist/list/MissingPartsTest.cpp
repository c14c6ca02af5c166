// The fax list and its preview in a program that lacks parts of its installation: libtiff (the
// loader finds an unreadable one first, see CMakeLists.txt) and the audio module (none beside the
// program). Clicking a received fax or a voice message names the missing part, in the user's
// language, and nothing else: the fax is not called damaged, and it stays unread.
#include "CDBFaxRec.h"
#include "CFaxManager.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CPreferences.h"
#include "FaxListFixture.h"
#include "LazyLibrary.h"
#include "PartMissing.h"
#include "PreviewFolderHost.h"
#include "UiString.h"
#include "WaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Before any test: modules are looked for beside this program, where there are none.
class BesideTheProgram : public ::testing::Environment {
public:
    void SetUp() override { LazyLibrary::SetModuleFolder(QCoreApplication::applicationDirPath()); }
};
const auto* const kBeside = ::testing::AddGlobalTestEnvironment(new BesideTheProgram);

class MissingPartsTest : public FaxListFixture {
protected:
    PreviewFolderHost previewHost;
    QTemporaryDir dir;

    void SetUp() override
    {
        FaxListFixture::SetUp();
        previewHost.InstallFor(userFolder);
        InstallPartMissingReport();
        boxes.clear();
    }
    void TearDown() override
    {
        LazyLibrary::SetMissingReport(nullptr);
        FaxListFixture::TearDown();
    }

    // A record of the type, unread, whose stored file (in the user's folder, where the table finds
    // it) is a copy of source.
    int AddUnread(const QString& type, const QString& source)
    {
        QString folder = GetSendFilePath(CServer::GetUserInfo(), type == QLatin1String("01"));
        CreateDirs(folder);
        const QString storePath = folder + type;
        EXPECT_TRUE(QFile::copy(source, storePath));
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 0;
        rec.Type = type;
        rec.Title = type;
        rec.PageNum = 1;
        rec.StorePath = storePath;
        return CDBFaxRec::AddFaxRec(rec);
    }

    // Selects the record's row alone, as a click does, and lets the queued report be shown.
    // The part is named once the work that needed it has failed (a queued call).
    static void Click(CToviFaxCView& view, int recId) { ClickRow(view, recId); }

    static bool Unread(int recId)
    {
        Record_s rec;
        return CDBFaxRec::GetFaxRecByRecID(rec, recId) && (rec.SubType & 1) == 0;
    }
};

TEST_F(MissingPartsTest, AReceivedFaxWithoutThePageLibraryNamesItAndStaysUnread)
{
    const int fax = AddUnread(QStringLiteral("01"), QStringLiteral(FAX_PAGE_FILE));
    CToviFaxCView view;
    CFaxManager::FillList(&view, userFolder, true);
    Click(view, fax);
    ASSERT_EQ(previewHost.previewed.size(), 1u);
    EXPECT_FALSE(previewHost.frame.GetPreview()->GetFilePath().endsWith(QStringLiteral("default.tif")))
        << "the fax itself, not the placeholder page";
    EXPECT_EQ(boxes, std::vector<QString>{PartMissingText(PART_IMAGE_LIBRARY, QStringLiteral("libtiff.so.6"))});
    EXPECT_TRUE(Unread(fax)) << "no page was shown";
    EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(fax)));

    // Clicked again: still nothing is called damaged, and the fax stays unread.
    boxes.clear();
    Click(view, fax);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Unread(fax));
}

TEST_F(MissingPartsTest, AVoiceMessageWithoutTheAudioModuleNamesItAndStaysUnread)
{
    const QString stored = dir.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(WaveFile::Write(stored, 2));
    const int voice = AddUnread(QStringLiteral("02"), stored);
    CToviFaxCView view;
    CFaxManager::FillList(&view, userFolder, true);
    Click(view, voice);
    ASSERT_EQ(previewHost.previewed.size(), 1u);
    EXPECT_TRUE(previewHost.frame.GetPreview()->m_bAudio);
    EXPECT_EQ(boxes, std::vector<QString>{PartMissingText(PART_AUDIO_MODULE, QStringLiteral("tovifax_audio.so"))});
    EXPECT_TRUE(Unread(voice));
}

} // namespace
