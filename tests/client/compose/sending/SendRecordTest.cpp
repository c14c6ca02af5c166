// The record a send or save builds, over a real user database (its folders), and the stored
// enciphered copy of the fax under the user's send folder.
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CServer.h"
#include "ComposeRecordStore.h"
#include "FullDisk.h"
#include "MsgBox.h"
#include "CommonPaths.h"
#include "SendRecord.h"
#include "StoredCipher.h"
#include "StoredFaxFile.h"
#include "WaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Builds records from composed input and checks them field by field, then follows drafts through
// the database and fax files through the enciphered send folder. BuildSendRecord draws on the
// input, on the fixture's users and badges, and on the user set in CServer, whose own flows and
// default copies join in. A file is stored before its record is built, because the stored path
// goes into the record. Adding the record gives it the id by which a draft is later found,
// replaced or removed. A derived fixture repeats this on a disk that a test can fill.
class SendRecordTest : public ::testing::Test {
protected:
    UserInfo_s me;
    std::vector<UserInfo_s> users;
    std::vector<BadgeList_s> badges;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        me.SUserID = 7;
        me.LoginID = QStringLiteral("zhangsan");
        me.SUserName = QStringLiteral("张三");
        me.FaxTel = QStringLiteral("88001");
        users.push_back(me);
        // The ids matter below: user 2 with 88002 and badge 5 are what U2 and U2B5 in the expected
        // flows refer to.
        UserInfo_s boss;
        boss.SUserID = 2;
        boss.SUserName = QStringLiteral("李四");
        boss.FaxTel = QStringLiteral("88002");
        users.push_back(boss);
        BadgeList_s seal;
        seal.BadgeID = 5;
        seal.BadgeName = QStringLiteral("财务章");
        badges.push_back(seal);
        CServer::SetUserInfo(me, true);
    }

    void TearDown() override { CClientDBManager::Disconnect(); }

    // Changes the fixture's user and the log-on user in CServer, but not the copy already in
    // users. The own flows and default copies the tests expect therefore come from CServer.
    void SetMe(const QString& checkExp, const QString& badgeExp, const QString& sendCC)
    {
        me.CheckExp = checkExp;
        me.BadgeExp = badgeExp;
        me.SendCC = sendCC;
        CServer::SetUserInfo(me, true);
    }

    // A file that cannot be opened reads as empty, so comparing with non-empty pages also fails
    // when the file is missing.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SendRecordTest, ModesFileInTheirFolders)
{
    // The flow changes the folder for mode 1, from 8 to 15. Modes 2 and 3 are given a flow as well
    // and still go to 0 and 21.
    const struct {
        int mode;
        bool flow;
        int folder;
    } cases[] = {{0, false, 1}, {1, false, 8}, {1, true, 15}, {2, true, 0}, {3, true, 21}, {4, false, 22}, {5, false, 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(RecordModeFolder(c.mode, c.flow), c.folder) << c.mode;
        ComposeRecordInput in;
        in.recipients = QStringLiteral("甲[66001];");
        if (c.flow)
            in.auditExp = QStringLiteral("李四[88002]");
        Record_s record;
        BuildSendRecord(c.mode, in, QString(), false, users, badges, record);
        EXPECT_EQ(record.FolderID, c.folder) << c.mode;
        EXPECT_EQ(record.RecType, c.mode);
        // Of the modes tried, only mode 1 gets a status: 08 with a flow, 00 without. The others
        // leave it empty.
        EXPECT_EQ(record.Status, c.mode == 1 ? QString::fromLatin1(c.flow ? "08" : "00") : QString()) << c.mode;
    }
    // A record already filed keeps its folder.
    Record_s filed;
    filed.FolderID = 21;
    // Mode 1 without a flow would give a new record folder 8 and status 00. This one arrives with
    // 21, so both the folder and the empty status stay as they were.
    BuildSendRecord(1, ComposeRecordInput(), QString(), false, users, badges, filed);
    EXPECT_EQ(filed.FolderID, 21);
    EXPECT_TRUE(filed.Status.isEmpty());
}

TEST_F(SendRecordTest, SendRecordCarriesThePanesContentPinnedByHand)
{
    // The user's own flows are empty here, so the flows expected below can come from the input
    // alone; the default copies are the user's.
    SetMe(QString(), QString(), QStringLiteral("66100|66200:3"));
    ComposeRecordInput in;
    // Names and the closing semicolon are dropped and the numbers joined with a bar, while the 8
    // after the colon stays: 66001|66002:8.
    in.recipients = QStringLiteral("甲[66001];乙[66002:8];");
    in.cc = QStringLiteral("丙[66003];");
    in.auditExp = QStringLiteral("李四[88002]");
    in.badgeExp = QStringLiteral("李四[88002][财务章]");
    in.subject = QStringLiteral("报价单");
    in.remark = QStringLiteral("加急");
    in.sendTime = true;
    in.sendAt = QDateTime(QDate(2026, 12, 24), QTime(9, 5, 0));
    in.hasFlow = true;
    // The time is filled in, but its option auditTime stays off. The record still carries it as
    // CheckTime, together with AuditAlwaysEnable set to true.
    in.auditAt = QDateTime(QDate(2026, 12, 23), QTime(18, 0, 30));
    in.setChannel = true;
    in.sendCh = 3;
    in.cardID = QStringLiteral("C2");
    in.hasPreview = true;
    in.pages = 2;
    in.sealExp = QStringLiteral("U2B5");
    Record_s record;
    BuildSendRecord(1, in, QStringLiteral("/data/x.tif"), false, users, badges, record);
    EXPECT_EQ(record.TargetNum, QStringLiteral("66001|66002:8"));
    EXPECT_EQ(record.CCNum, QStringLiteral("66003"));
    EXPECT_EQ(record.SendNum, QStringLiteral("88001"));
    EXPECT_EQ(record.CheckExp, QStringLiteral("U2"));
    EXPECT_EQ(record.BadgeExp, QStringLiteral("U2B5"));
    EXPECT_EQ(record.Type, QStringLiteral("01"));
    EXPECT_EQ(record.OPType, QStringLiteral("02"));
    EXPECT_EQ(record.Title, QStringLiteral("报价单"));
    EXPECT_EQ(record.Remark, QStringLiteral("加急"));
    EXPECT_EQ(record.StorePath, QStringLiteral("/data/x.tif"));
    EXPECT_EQ(record.FolderID, 15);
    EXPECT_EQ(record.Status, QStringLiteral("08"));
    EXPECT_EQ(record.DefaultCC, QStringLiteral("66100|66200:3"));
    EXPECT_EQ(record.SubType, 4);
    EXPECT_EQ(record.UserID, 7);
    EXPECT_EQ(record.PageNum, 2);
    EXPECT_EQ(record.SealExp, QStringLiteral("U2B5"));
    EXPECT_TRUE(record.SendOnTime);
    EXPECT_EQ(record.SendTime, QStringLiteral("2026-12-24 09:05:00"));
    EXPECT_EQ(record.CheckTime, QStringLiteral("2026-12-23 18:00:30"));
    EXPECT_TRUE(record.AuditAlwaysEnable) << "the approval time option is off";
    EXPECT_EQ(record.SendCh, 3);
    EXPECT_EQ(record.CardID, QStringLiteral("C2"));

    // The default copies stand in the CC box instead of DefaultCC; no schedule, no channel.
    in.hideCC = true;
    // The same input is used again, so sendAt, sendCh, cardID and sealExp still hold values. The
    // empty and -1 fields expected below show that the switches decide, not the values.
    in.sendTime = false;
    in.auditTime = true;
    in.setChannel = false;
    in.hasPreview = false;
    Record_s second;
    BuildSendRecord(1, in, QString(), true, users, badges, second);
    EXPECT_TRUE(second.DefaultCC.isEmpty());
    EXPECT_FALSE(second.SendOnTime);
    EXPECT_TRUE(second.SendTime.isEmpty());
    EXPECT_FALSE(second.AuditAlwaysEnable);
    EXPECT_EQ(second.SendCh, -1);
    EXPECT_TRUE(second.CardID.isEmpty());
    EXPECT_EQ(second.PageNum, 2) << "the file's pages, with or without a preview";
    EXPECT_TRUE(second.SealExp.isEmpty()) << "seals come from a preview only";
    EXPECT_EQ(second.Type, QStringLiteral("02"));
}

TEST_F(SendRecordTest, OwnFlowsJoinEveryFaxButOneToOneself)
{
    SetMe(QStringLiteral("U2"), QStringLiteral("U2B5"), QString());
    struct Case {
        const char* name;
        QString recipients, cc;
        QString checkExp, badgeExp;
        int folder;
    };
    // The flows drop out when the recipient and any copy are the user's own number 88001. One copy
    // to 66001 is enough to bring both back, and with them folder 15 instead of 8.
    const Case cases[] = {
        {"to someone else", QStringLiteral("甲[66001];"), QString(), QStringLiteral("U2"), QStringLiteral("U2B5"), 15},
        {"to oneself", QStringLiteral("张三[88001];"), QString(), QString(), QString(), 8},
        {"to oneself, copy to oneself", QStringLiteral("张三[88001];"), QStringLiteral("张三[88001];"), QString(), QString(), 8},
        {"to oneself, copy to someone else", QStringLiteral("张三[88001];"), QStringLiteral("甲[66001];"),
         QStringLiteral("U2"), QStringLiteral("U2B5"), 15},
    };
    for (const Case& c : cases) {
        ComposeRecordInput in;
        in.recipients = c.recipients;
        in.cc = c.cc;
        // Each case needs a new record, since one that already has a folder would keep it.
        Record_s record;
        BuildSendRecord(1, in, QString(), false, users, badges, record);
        EXPECT_EQ(record.CheckExp, c.checkExp) << c.name;
        EXPECT_EQ(record.BadgeExp, c.badgeExp) << c.name;
        EXPECT_EQ(record.FolderID, c.folder) << c.name;
    }
}

TEST_F(SendRecordTest, StoredCopyIsANewEncipheredFileAndTheSourceStaysPlain)
{
    const QString source = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/merged.tif");
    // The literal macro keeps the whole length, past the zero byte after II*. Built from a plain
    // char pointer, the array would end there and the comparisons would cover three bytes.
    const QByteArray pages = QByteArrayLiteral("II*\0 pretend fax pages");
    {
        // The inner block closes the file, so its bytes are written out before StoreFaxFile reads
        // them.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pages);
    }
    bool isAudio = true;
    QString stored;
    ASSERT_TRUE(StoreFaxFile(source, stored, isAudio));
    EXPECT_FALSE(isAudio);
    EXPECT_TRUE(stored.startsWith(GetSendFilePath(me, true))) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".tif")));
    EXPECT_EQ(Bytes(source), pages) << "the source is never enciphered";
    EXPECT_NE(Bytes(stored), pages);
    const QString plain = stored + QStringLiteral(".plain");
    ASSERT_TRUE(DecryptFileTo(stored, plain, QStringLiteral("zhangsan")));
    EXPECT_EQ(Bytes(plain), pages) << "enciphered once";
    // The plain copy lies in the send folder too; left there, it would raise the count of 2
    // checked below to 3.
    QFile::remove(plain);
    // Storing again gives another file; nothing but the two stored files is left behind.
    QString again;
    ASSERT_TRUE(StoreFaxFile(source, again, isAudio));
    EXPECT_NE(again, stored);
    EXPECT_EQ(QDir(GetSendFilePath(me, true)).entryList(QDir::Files).size(), 2);

    // An empty source stores nothing and leaves the kind alone.
    isAudio = true;
    // Having nothing to store counts as success. Before the call the variable still holds the
    // first path, so the empty result shows that it was cleared.
    ASSERT_TRUE(StoreFaxFile(QString(), stored, isAudio));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(isAudio);
    // A source that cannot be read stores nothing and leaves nothing.
    EXPECT_FALSE(StoreFaxFile(source + QStringLiteral(".missing"), stored, isAudio));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(QDir(GetSendFilePath(me, true)).entryList(QDir::Files).size(), 2);
    QFile::remove(source);
}

TEST_F(SendRecordTest, VoiceMessageIsStoredInTheVoiceFolder)
{
    const QString source = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/voice.wav");
    ASSERT_TRUE(WaveFile::Write(source, 1));
    bool isAudio = false;
    QString stored;
    ASSERT_TRUE(StoreFaxFile(source, stored, isAudio));
    EXPECT_TRUE(isAudio);
    EXPECT_TRUE(stored.startsWith(GetSendFilePath(me, false)));
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".wav")));
    QFile::remove(source);
}

} // namespace

namespace {

TEST_F(SendRecordTest, DraftSavedAgainInPlaceAndRemovedWhenSent)
{
    const QString source = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/page.tif");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is passed because the text holds a zero byte: II* is 3 bytes, the zero 1 and
        // the rest 9, 13 in all.
        file.write("II*\0 one page", 13);
    }
    ComposeRecordInput in;
    in.recipients = QStringLiteral("甲[66001];");
    bool isAudio = false;
    QString first;
    ASSERT_TRUE(StoreFaxFile(source, first, isAudio));
    Record_s draft;
    BuildSendRecord(3, in, first, false, users, badges, draft);
    ASSERT_TRUE(AddComposedRecord(draft));
    ASSERT_GT(draft.RecID, 0);
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, draft.RecID));
    EXPECT_EQ(stored.FolderID, 21);
    EXPECT_EQ(stored.StorePath, first);

    // Saved again with a new stored file: the same row, the old file gone.
    QString second;
    ASSERT_TRUE(StoreFaxFile(source, second, isAudio));
    Record_s again;
    in.subject = QStringLiteral("第二次");
    BuildSendRecord(3, in, second, false, users, badges, again);
    // The new record was not given an id here; the row to overwrite comes from the second
    // argument. The third names the old file, which is deleted because the new record points to
    // another one.
    ASSERT_TRUE(ReplaceDraft(again, stored, stored.StorePath));
    std::vector<Record_s> drafts;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(drafts, 21));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].RecID, draft.RecID);
    EXPECT_EQ(drafts[0].Title, QStringLiteral("第二次"));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    // Saved again without a new file keeps it.
    Record_s third = drafts[0];
    // Both paths are the same here, so deleting the old file would take away the one the row still
    // needs.
    ASSERT_TRUE(ReplaceDraft(third, drafts[0], drafts[0].StorePath));
    EXPECT_TRUE(QFile::exists(second));

    // The window loaded the draft; meanwhile the user marks it read and moves it into another
    // folder from the list. Saved again, what the window changed (its subject) is written over the
    // row as it stands: the move and the mark stay.
    const Record_s loaded = drafts[0];
    Record_s moved;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(moved, draft.RecID));
    moved.FolderID = 23;
    moved.SubType |= 1;
    // This goes straight to the database: the row now has folder 23, while the loaded copy still
    // says 21.
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(moved));
    Record_s fourth = loaded;
    fourth.Title = QStringLiteral("第三次");
    // The record differs from the loaded copy in its title, so the title is what gets written.
    // Writing the record whole would put back folder 21 and the old SubType.
    ASSERT_TRUE(ReplaceDraft(fourth, loaded, moved.StorePath));
    Record_s now;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(now, draft.RecID));
    EXPECT_EQ(now.Title, QStringLiteral("第三次"));
    EXPECT_EQ(now.FolderID, 23);
    EXPECT_EQ(now.SubType & 1, 1);
    EXPECT_EQ(fourth.FolderID, 23) << "the record is the row as stored";
    EXPECT_TRUE(QFile::exists(second));
    drafts[0] = now;

    RemoveSentDraft(nullptr, drafts[0]);
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(stored, draft.RecID));
    EXPECT_FALSE(QFile::exists(second));
}

// The user's folders on a disk of its own, mounted before the database opens, filled when the
// test chooses.
class SendRecordFullDiskTest : public SendRecordTest {
protected:
    std::unique_ptr<FullDisk> disk;

    void SetUp() override
    {
        // A mount made after the base set-up would cover the database files already open in the
        // home folder.
        disk = std::make_unique<FullDisk>(qEnvironmentVariable("TOVIFAX_HOME"));
        ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        SendRecordTest::SetUp();
    }

    void TearDown() override
    {
        // The handler holds a reference to a list local to the test, which is gone by now, so it
        // must not be called again.
        MsgBox::setHandler(nullptr);
        SendRecordTest::TearDown();
        // The disk goes last, after the database on it has been closed.
        disk.reset();
    }
};

// On a full disk: the draft a send replaces stays whole (its row and its file) and the user is told
// why; a fax file that cannot be stored says why and leaves nothing behind.
TEST_F(SendRecordFullDiskTest, ASentDraftTheDatabaseKeepsIsToldAndAFileNotStoredNamesItsReason)
{
    const QString source = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/page.tif");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The source, the stored copy and the draft's row are written while there is still room;
        // the later steps meet the full disk.
        file.write(QByteArray(64 * 1024, 'p'));
    }
    ComposeRecordInput in;
    in.recipients = QStringLiteral("甲[66001];");
    bool isAudio = false;
    QString stored;
    ASSERT_TRUE(StoreFaxFile(source, stored, isAudio));
    Record_s draft;
    BuildSendRecord(3, in, stored, false, users, badges, draft);
    ASSERT_TRUE(AddComposedRecord(draft));
    QStringList boxes;
    // Each box becomes one string of caption, text and flags in hex, so a single comparison of the
    // list also covers how many boxes appeared.
    MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
        boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16);
        return IDOK;
    });
    const QDir sendFolder(GetSendFilePath(me, true));
    const QStringList sendFiles = sendFolder.entryList(QDir::Files);

    ASSERT_TRUE(disk->Fill());
    RemoveSentDraft(nullptr, draft);
    // The message names the folder of the database file, not that of the fax file, because it is
    // the row that could not be deleted.
    const QString folder = QDir::toNativeSeparators(QFileInfo(CClientDBManager::m_strDBPath).absolutePath());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("提示|传真已提交发送，但草稿未能从【草稿箱】删除：“%1”所在的磁盘空间不足。"
                                                "草稿仍在草稿箱中，请排除原因后再将其删除。|30")
                                     .arg(folder)});
    Record_s kept;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(kept, draft.RecID));
    EXPECT_EQ(kept.FolderID, 21);
    EXPECT_TRUE(QFile::exists(stored)) << "the draft keeps its file";

    QString again;
    QString reason;
    // The optional last argument receives the reason as text, while the path comes back empty.
    EXPECT_FALSE(StoreFaxFile(source, again, isAudio, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("设备上没有空间"))) << reason.toStdString();
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(sendFolder.entryList(QDir::Files), sendFiles) << "nothing left behind";
}

} // namespace
