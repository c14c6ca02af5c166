// The fax list's commands that need the server, against the test fax server: the bytes each
// request carries, and what changes in the user's database.
#include "CFaxListCommands.h"
#include "CFaxManager.h"
#include "CKeptStore.h"
#include "COutbox.h"
#include "COPSTime.h"
#include "Linkwork.h"
#include "CToviFaxCView.h"
#include "DatabaseWriteHook.h"
#include "FaxListColumns.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "FaxListFixture.h"
#include "FaxListWindows.h"
#include "OnlineFixture.h"
#include "StoredCipher.h"
#include "UiString.h"

#include <QDir>

#include <algorithm>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

class FaxListRequestsTest : public OnlineFixture {
protected:
    FakeFolderHost host;
    std::unique_ptr<CToviFaxCView> view;
    std::vector<QString> asked;
    int answer = IDYES;
    int folder = 0;   // a user folder under the inbox

    // A fax to 111 queued for upload in 待发送, its stored file (name) of size bytes enciphered as
    // the compose window stores it.
    void QueueFax(const QString& name, qint64 size, Record_s& queued)
    {
        const QString path = GetSendFilePath(CServer::GetUserInfo(), true) + name;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(QByteArray(size, 'f')), size);
        }
        ASSERT_TRUE(EncryptFile(path, CServer::GetUserInfo().LoginID));
        queued.FolderID = 8;
        queued.RecType = 1;
        queued.Status = QStringLiteral("00");
        queued.Type = QStringLiteral("01");
        queued.SubType = 1 | 4;
        queued.TargetNum = QStringLiteral("111");
        queued.StorePath = name;
        ASSERT_GT(CDBFaxRec::AddFaxRec(queued), 0);
    }

    void SetUp() override
    {
        OnlineFixture::SetUp();
        TakeAsLoggedOn(5);
        UserInfo_s user = CServer::GetUserInfo();
        user.SUserName = QStringLiteral("Sender");
        CServer::SetUserInfo(user, true);
        CServer::m_enumLogMode = LOGIN_ONLINE;
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            asked.push_back(text);
            return answer;
        });
        FolderInf_s f;
        f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
        f.ParentID = 1;
        f.FolderName = QStringLiteral("Clients");
        folder = int(CDBFolder::AddFolder(f));
        ASSERT_GT(folder, 100);
        host.BuildTree();
        SetFaxFolderHost(&host);
        view = std::make_unique<CToviFaxCView>();
    }

    void TearDown() override
    {
        view.reset();
        SetFaxFolderHost(nullptr);
        GetFaxListWindows() = {};
        CServer::Permission.ParsePerm(QString());
        OnlineFixture::TearDown();
    }

    int AddRecord(int folderId, int faxId, const QString& status, const QString& sendNum = QString())
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.FaxID = faxId;
        rec.Status = status;
        rec.Type = QStringLiteral("01");
        rec.Title = QStringLiteral("old subject");
        rec.SendNum = sendNum;
        rec.StorePath = QStringLiteral("f.tif");
        rec.SubType = 1;
        return CDBFaxRec::AddFaxRec(rec);
    }

    // Shows the folder and selects the rows at once.
    void ShowAndSelect(int folderId, std::initializer_list<int> recIds)
    {
        host.selected = folderId;
        CFaxManager::FillList(view.get(), folderId, true);
        SelectRecordRows(*view, recIds);
    }
};

// The same on a disk of its own under the user's folders, mounted before the database opens, that a
// test fills at the moment it chooses.
class FaxListFullDiskTest : public FaxListRequestsTest {
protected:
    std::unique_ptr<FullDisk> disk;

    void SetUp() override
    {
        disk = std::make_unique<FullDisk>(qEnvironmentVariable("TOVIFAX_HOME"));
        ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        FaxListRequestsTest::SetUp();
    }

    void TearDown() override
    {
        FaxListRequestsTest::TearDown();
        disk.reset();
    }
};

// The server fax id (tag 2) of the record a delete (163) carries behind the user's id; none when
// the body does not read as that.
std::optional<uint64_t> DeletedFaxId(const Bytes& body)
{
    TestWireReader reader(body);
    reader.U32();
    const TestTagRecord sent = reader.Record();
    const TestTagRecord::Tag* faxId = sent.Find(2);
    if (!reader.Ok() || faxId == nullptr)
        return std::nullopt;
    return faxId->value;
}

} // namespace

TEST_F(FaxListRequestsTest, SubjectChangeStoresAndSendsTheNewSubject)
{
    const int id = AddRecord(folder, 0x4D, QStringLiteral("06"));
    ShowAndSelect(folder, {id});
    QString cancelOr;
    GetFaxListWindows().askSubject = [&](QWidget*, const QString& current, QString& subject) {
        asked.push_back(QStringLiteral("subject dialog on ") + current);
        subject = cancelOr;
        return !cancelOr.isEmpty();
    };
    view->OnCommand(ID_FAX_CHANGETITLE);
    cancelOr = QStringLiteral("New subject");
    ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_CHANGETITLE));
    view->OnCommand(ID_FAX_CHANGETITLE);
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("subject dialog on old subject"),
                                           QStringLiteral("subject dialog on old subject")}));
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{171, 165})) << "a cancelled dialog sends nothing";
    EXPECT_EQ(BodyOf(171), (Bytes{0x4D, 0, 0, 0, 0x0B, 0x00, 'N', 'e', 'w', ' ', 's', 'u', 'b', 'j', 'e', 'c', 't'}));
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id));
    EXPECT_EQ(rec.Title, QStringLiteral("New subject"));
    EXPECT_EQ(view->Model()->Text(view->FindRowByRecID(id), COL_TITLE), QStringLiteral("New subject"));
}

// The subject dialog is modal and the server's messages are handled while it is open: a cancel
// (156) of the fax stored meanwhile stays stored when the new subject is written (the fax is not
// shown as being sent for ever), and the list shows the row as stored.
TEST_F(FaxListRequestsTest, ACancelStoredWhileTheSubjectDialogIsOpenStaysStored)
{
    const int id = AddRecord(9, 0x4E, QStringLiteral("01"));
    ShowAndSelect(9, {id});
    GetFaxListWindows().askSubject = [&](QWidget*, const QString&, QString& subject) {
        Deliver(156, Bytes{0x4E, 0, 0, 0});
        subject = QStringLiteral("New subject");
        return true;
    };
    view->Commands().OnChangeTitle();
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(stored, id));
    EXPECT_EQ(stored.FolderID, 20);
    EXPECT_EQ(stored.Status, QStringLiteral("04"));
    EXPECT_EQ(stored.Title, QStringLiteral("New subject"));
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{171, 165}));
    EXPECT_EQ(BodyOf(171), (Bytes{0x4E, 0, 0, 0, 0x0B, 0x00, 'N', 'e', 'w', ' ', 's', 'u', 'b', 'j', 'e', 'c', 't'}));
}

// A fax gone while the subject dialog is open (a hall fax the server withdrew, say) takes no
// subject: no row is made again, the server is not asked, and nothing is told.
TEST_F(FaxListRequestsTest, AFaxGoneWhileTheSubjectDialogIsOpenTakesNoSubject)
{
    const int id = AddRecord(folder, 0x4F, QStringLiteral("06"));
    ShowAndSelect(folder, {id});
    GetFaxListWindows().askSubject = [&](QWidget*, const QString&, QString& subject) {
        EXPECT_TRUE(CDBFaxRec::DelFaxRec(id));
        subject = QStringLiteral("New subject");
        return true;
    };
    view->Commands().OnChangeTitle();
    Record_s stored;
    EXPECT_FALSE(CDBFaxRec::GetStoredFaxRec(stored, id));
    EXPECT_TRUE(asked.empty());
    // Frames go out in order: the only one the server gets is the one sent now.
    COPSTime::SendReqTime();
    EXPECT_EQ(WaitOpcodes(1), std::vector<uint8_t>{165}) << "no subject request went";
}

TEST_F(FaxListRequestsTest, DeletingFromTheDeletedFolderIsFinalAndTellsTheServer)
{
    const int id = AddRecord(23, 0x0102, QStringLiteral("06"));
    const int other = AddRecord(23, 0x0103, QStringLiteral("06"));
    ShowAndSelect(23, {id});
    answer = IDNO;
    view->OnCommand(ID_FAX_DELETE);
    ASSERT_EQ(asked, std::vector<QString>{LoadUiString(1743)});
    Record_s rec;
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id)) << "answered no";
    answer = IDYES;
    view->OnCommand(ID_FAX_DELETE);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{163, 165}));
    const Bytes body = BodyOf(163);
    ASSERT_GT(body.size(), 4u);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), (Bytes{5, 0, 0, 0})) << "the user's id";
    EXPECT_EQ(DeletedFaxId(body), std::optional<uint64_t>(0x0102u)) << "the record's server fax id";
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(rec, id));
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, other));
    EXPECT_EQ(view->FindRowByRecID(id), -1);
}

TEST_F(FaxListRequestsTest, BlockingSendsTheNumberWithoutItsExtensionAndKeepsIt)
{
    const int id = AddRecord(folder, 9, QStringLiteral("06"), QStringLiteral("5551234:12"));
    ShowAndSelect(folder, {id});
    ASSERT_EQ(view->CurrentRecord().RecID, id);
    ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_BLOCKSENDER));
    answer = IDNO;
    view->OnCommand(ID_FAX_BLOCKSENDER);
    EXPECT_EQ(asked, std::vector<QString>{LoadUiString(1957)});
    answer = IDYES;
    view->OnCommand(ID_FAX_BLOCKSENDER);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{150, 165}));
    const Bytes body = BodyOf(150);
    const Bytes head{0x03, 0x00, 0xB0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                     0xB1, 0x02, 0x07, 0x00, 0x00, 0x00, '5', '5', '5', '1', '2', '3', '4', 0xB2, 0x02};
    ASSERT_GT(body.size(), head.size());
    EXPECT_EQ(Bytes(body.begin(), body.begin() + head.size()), head);
    const std::string remark(body.begin() + head.size() + 4, body.end());
    EXPECT_EQ(remark.substr(remark.size() - 6), "Sender") << "the remark names the user who blocked it";
    std::vector<BlackInf_s> blocked;
    CDBBlack::GetBlackLists(blocked);
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0].BlackNum, QStringLiteral("5551234"));
    EXPECT_EQ(blocked[0].Remark, FillUiText(LoadUiString(1739), {QStringLiteral("Sender")}));
    EXPECT_FALSE(view->IsCommandEnabled(ID_FAX_BLOCKSENDER)) << "blocked already";
}

TEST_F(FaxListRequestsTest, HallCopyAndCutSendTheSelectedFaxIds)
{
    const int a = AddRecord(6, 3, QStringLiteral("06"));
    const int b = AddRecord(6, 0x01020304, QStringLiteral("06"));
    ShowAndSelect(6, {a, b});
    view->OnCommand(ID_HALL_COPYTOSELF);
    view->OnCommand(ID_HALL_CUTTOSELF);
    EXPECT_EQ(asked, (std::vector<QString>{LoadUiString(1746), LoadUiString(1745)})) << "no permission";
    CServer::Permission.ParsePerm(QStringLiteral("20"));
    view->OnCommand(ID_HALL_COPYTOSELF);
    view->OnCommand(ID_HALL_CUTTOSELF);
    EXPECT_EQ(asked.back(), LoadUiString(1745));
    CServer::Permission.ParsePerm(QStringLiteral("19|20"));
    view->OnCommand(ID_HALL_CUTTOSELF);
    // Each followed by the time request whose answer comes after every fax it brings.
    ASSERT_EQ(WaitOpcodes(6), (std::vector<uint8_t>{168, 165, 167, 165, 169, 165}));
    // The user's id, the count, the fax ids in list order (the last filled row first).
    const Bytes ids{0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00};
    EXPECT_EQ(BodyOf(168), ids);
    EXPECT_EQ(BodyOf(167), ids);
}

TEST_F(FaxListRequestsTest, CancelSendsTheServersFaxIdAndChangesNothingYet)
{
    Record_s queued;
    queued.FolderID = 8;
    queued.RecType = 1;
    queued.Status = QStringLiteral("00");
    queued.FaxID = 0x0A0B;
    ASSERT_GT(CDBFaxRec::AddFaxRec(queued), 0);
    ShowAndSelect(8, {queued.RecID});
    ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_CANCELSEND));
    view->OnCommand(ID_FAX_CANCELSEND);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{156, 165}));
    EXPECT_EQ(BodyOf(156), (Bytes{0x0B, 0x0A, 0x00, 0x00}));
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, queued.RecID));
    EXPECT_EQ(rec.FolderID, 8);
    EXPECT_TRUE(asked.empty());
}

// A fax of the outbox the server gave no id: 取消发送 does not ask the server to cancel fax 0; the
// fax is cancelled here, as the server files a cancelled fax, and it no longer goes up. One that can
// never go (its upload taken, no id) may be deleted.
TEST_F(FaxListRequestsTest, AFaxWithoutTheServersIdIsCancelledHereAndOneThatCanNeverGoIsDeleted)
{
    Record_s queued;
    queued.FolderID = 8;
    queued.RecType = 1;
    queued.Status = QStringLiteral("00");
    queued.SubType = 1 | 4;
    ASSERT_GT(CDBFaxRec::AddFaxRec(queued), 0);
    ShowAndSelect(8, {queued.RecID});
    EXPECT_FALSE(view->IsCommandEnabled(ID_FAX_DELETE)) << "it goes up";
    ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_CANCELSEND));
    view->OnCommand(ID_FAX_CANCELSEND);
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, queued.RecID));
    EXPECT_EQ(rec.FolderID, 20);
    EXPECT_EQ(rec.Status, QStringLiteral("04"));
    EXPECT_EQ(rec.SubType, 1) << "no longer queued for upload";

    Record_s stuck;
    stuck.FolderID = 8;
    stuck.RecType = 1;
    stuck.Status = QStringLiteral("00");
    ASSERT_GT(CDBFaxRec::AddFaxRec(stuck), 0);
    ShowAndSelect(8, {stuck.RecID});
    ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_DELETE));
    view->OnCommand(ID_FAX_DELETE);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, stuck.RecID));
    EXPECT_EQ(rec.FolderID, 23);
    EXPECT_EQ(rec.LastFolderID, 8);
    // Frames go out in order: the only one the server gets is the one sent now.
    COPSTime::SendReqTime();
    EXPECT_EQ(WaitOpcodes(1), std::vector<uint8_t>{165}) << "nothing asked of the server";
}

// 取消发送 of a fax without the server's id that was handed to the server: while its upload is on its
// way, after it went out whole and the server has not answered, and after the connection it went
// on has ended: the server may have it, so it is not cancelled here (the server would send a fax
// the list shows as cancelled); the user hears why, and nothing changes. Nor is it deleted once
// its upload went out (before, 删除 is not offered in the outbox): the list would no longer show a
// fax the server may send. The list shows it in a state of its own meanwhile.
TEST_F(FaxListRequestsTest, AFaxHandedToTheServerIsNotCancelledHereUntilTheServersWordComes)
{
    ASSERT_TRUE(CKeptWrites::OpenReserve());
    // More than the kernel's buffers on both ends take while the server does not read: the upload
    // stays on its way until it reads again.
    Record_s queued;
    ASSERT_NO_FATAL_FAILURE(QueueFax(QStringLiteral("flight.tif"), 8 * 1024 * 1024, queued));
    const auto row = [&] {
        Record_s rec;
        CDBFaxRec::GetFaxRecByRecID(rec, queued.RecID);
        return rec;
    };
    server.SetReading(false);
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return COutbox::AwaitsWord(row()); }, 20000));

    const auto refused = [&](const char* moment, int subType) {
        SCOPED_TRACE(moment);
        asked.clear();
        ShowAndSelect(8, {queued.RecID});
        EXPECT_EQ(view->Model()->Text(view->FindRowByRecID(queued.RecID), COL_STATUS), LoadUiString(40516));
        ASSERT_TRUE(view->IsCommandEnabled(ID_FAX_CANCELSEND));
        view->OnCommand(ID_FAX_CANCELSEND);
        EXPECT_EQ(asked, std::vector<QString>{LoadUiString(40515)});
        const bool written = (subType & 4) == 0;
        EXPECT_EQ(view->IsCommandEnabled(ID_FAX_DELETE), written);
        if (written) {
            asked.clear();
            view->OnCommand(ID_FAX_DELETE);
            EXPECT_EQ(asked, std::vector<QString>{LoadUiString(40517)});
        }
        const Record_s rec = row();
        EXPECT_EQ(rec.FolderID, 8);
        EXPECT_EQ(rec.Status, QStringLiteral("00"));
        EXPECT_EQ(rec.SubType, subType);
    };
    refused("on its way", 1 | 4 | SUBTYPE_HANDED);

    server.SetReading(true);
    ASSERT_TRUE(PumpUntil([&] { return (row().SubType & 4) == 0 && COutbox::TimerID() == 0; }, 60000));
    const std::vector<uint8_t> opcodes = server.Opcodes();
    EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), 143), opcodes.end()) << "the upload went on";
    refused("written whole, its answer still to come", 1 | SUBTYPE_HANDED);

    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return ConnectionNumber() == 0; }));
    refused("its connection ended", 1 | SUBTYPE_HANDED);
}

// Two faxes queued, the server answering neither: once the second has gone up too, the first still
// waits for the server's word, and 取消发送 does not cancel it here.
TEST_F(FaxListRequestsTest, AFaxUnansweredStaysHandedWhileAnotherGoesUpBehindIt)
{
    ASSERT_TRUE(CKeptWrites::OpenReserve());
    std::vector<int> ids;
    for (const char* name : {"first.tif", "second.tif"}) {
        Record_s queued;
        ASSERT_NO_FATAL_FAILURE(QueueFax(QString::fromLatin1(name), 3000, queued));
        ids.push_back(queued.RecID);
    }
    StartSending();
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::vector<Record_s> recs;
            CDBFaxRec::GetFaxRecs(recs);
            return std::all_of(recs.begin(), recs.end(), [](const Record_s& rec) { return (rec.SubType & 4) == 0; });
        },
        20000));
    ShowAndSelect(8, {ids.front()});
    view->OnCommand(ID_FAX_CANCELSEND);
    EXPECT_EQ(asked, std::vector<QString>{LoadUiString(40515)});
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, ids.front()));
    EXPECT_EQ(rec.FolderID, 8);
    EXPECT_EQ(rec.SubType, 1 | SUBTYPE_HANDED);
}

// What the user's database holds of every fax (folder, previous folder, flags, subject) and how
// many numbers are blocked.
struct StoredFaxes {
    std::map<int, std::tuple<int, int, int, QString>> faxes;
    size_t blocked = 0;
    bool operator==(const StoredFaxes& other) const { return faxes == other.faxes && blocked == other.blocked; }
};

StoredFaxes ReadStore()
{
    StoredFaxes store;
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs);
    for (const Record_s& rec : recs)
        store.faxes[rec.RecID] = {rec.FolderID, rec.LastFolderID, rec.SubType, rec.Title};
    std::vector<BlackInf_s> blocked;
    CDBBlack::GetBlackLists(blocked);
    store.blocked = blocked.size();
    return store;
}

// A change the database refuses (its disk full) is told with the reason, and the list and the
// folder captions go on showing what is stored; the server hears of nothing the database did not
// take. One row for each command of the list that changes records.
TEST_F(FaxListRequestsTest, ChangesTheDatabaseRefusesAreToldAndTheListShowsWhatIsStored)
{
    FolderInf_s f;
    f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    f.ParentID = 1;
    f.FolderName = QStringLiteral("Archive");
    const int archive = int(CDBFolder::AddFolder(f));
    ASSERT_GT(archive, folder);
    host.BuildTree();
    GetFaxListWindows().selectFolder = [archive](QWidget*, int& chosen, int& top) {
        chosen = archive;
        top = 1;
        return true;
    };
    GetFaxListWindows().askSubject = [](QWidget*, const QString&, QString& subject) {
        subject = QStringLiteral("New subject");
        return true;
    };
    int a = 0;
    int b = 0;
    int nextFaxId = 0x300;
    // Two faxes in a folder, read or not, and where they were before; both selected (several rows
    // selected at once mark nothing read).
    const auto two = [&](int folderId, int subType, int lastFolder = 0) {
        for (int* id : {&a, &b}) {
            *id = AddRecord(folderId, nextFaxId++, QStringLiteral("06"), QStringLiteral("5551234"));
            Record_s rec;
            ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, *id));
            rec.SubType = subType;
            rec.LastFolderID = lastFolder;
            ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
        }
        ShowAndSelect(folderId, {a, b});
    };
    // One fax, read already (selected alone, an unread one would be read at once).
    const auto one = [&](int folderId) {
        a = AddRecord(folderId, nextFaxId++, QStringLiteral("06"), QStringLiteral("5551234"));
        ShowAndSelect(folderId, {a});
    };
    const auto run = [&](int id) { return [&view = view, id] { view->OnCommand(id); }; };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"mark read", [&] { two(folder, 0); }, run(ID_FAX_MARKREAD)},
        {"mark unread", [&] { two(folder, 1); }, run(ID_FAX_MARKUNREAD)},
        {"move to a folder", [&] { two(folder, 0); }, run(ID_FAX_MOVETOFOLDER)},
        {"copy to a folder", [&] { two(folder, 0); }, run(ID_FAX_COPYTOFOLDER)},
        {"copy to the same folder", [&] { two(archive, 0); }, run(ID_FAX_COPYTOFOLDER)},
        {"delete", [&] { two(folder, 0); }, run(ID_FAX_DELETE)},
        {"delete for good", [&] { two(23, 0, folder); }, run(ID_FAX_DELETE)},
        {"restore", [&] { two(23, 0, folder); }, run(ID_FAX_RESTORE)},
        {"cut and paste",
         [&] {
             two(folder, 0);
             view->OnCommand(ID_EDIT_CUT);
             ShowAndSelect(archive, {});
         },
         run(ID_EDIT_PASTE)},
        {"copy and paste",
         [&] {
             two(folder, 0);
             view->OnCommand(ID_EDIT_COPY);
             ShowAndSelect(archive, {});
         },
         run(ID_EDIT_PASTE)},
        {"change subject", [&] { one(folder); }, run(ID_FAX_CHANGETITLE)},
        {"block sender", [&] { one(folder); }, run(ID_FAX_BLOCKSENDER)},
    };
    const UserInfo_s user = CServer::GetUserInfo();
    const QString noSpace =
        FillUiText(LoadUiString(40422), {QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)))});
    const QString refused = FillUiText(LoadUiString(40421), {noSpace});
    answer = IDYES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        CFaxManager::LoadFolders();
        asked.clear();
        const StoredFaxes before = ReadStore();
        {
            FileSizeLimit diskFull(1024);
            ASSERT_TRUE(diskFull.Active());
            c.act();
        }
        EXPECT_EQ(asked.empty() ? QString() : asked.back(), refused);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), refused), 1) << "told once for the command";
        const StoredFaxes after = ReadStore();
        EXPECT_TRUE(after == before) << "the database refused every change";

        // The list shows the shown folder's faxes as stored: the same faxes, read marks, subjects.
        std::vector<Record_s> shown;
        CDBFaxRec::GetFaxRecs(shown, host.selected);
        EXPECT_EQ(view->Model()->rowCount(), int(shown.size()));
        for (const Record_s& rec : shown) {
            const int row = view->FindRowByRecID(rec.RecID);
            EXPECT_GE(row, 0) << rec.RecID;
            if (row < 0)
                continue;
            EXPECT_EQ(view->Model()->IsUnreadAt(row), (rec.SubType & 1) == 0) << rec.RecID;
            EXPECT_EQ(view->Model()->Text(row, COL_TITLE), rec.Title);
        }
        // The captions count the unread faxes stored.
        for (int id : {folder, archive, 23}) {
            const QString name = FakeFolderHost::NameOf(id);
            const int unread = CFaxManager::CountUnread(id);
            EXPECT_EQ(host.captions[name], unread ? name + QStringLiteral("(%1)").arg(unread) : name) << id;
        }
    }
    // Frames go out in order: the only one the server gets is the one sent now.
    COPSTime::SendReqTime();
    EXPECT_EQ(WaitOpcodes(1), std::vector<uint8_t>{165}) << "no delete, subject or block request went";
}

namespace {

// The connection goes while the question of a delete for good or of a block waits: the answer Yes
// then changes nothing here either (the server would never hear of it) and says why.
TEST_F(FaxListRequestsTest, AConnectionLostDuringTheQuestionChangesNothingAndIsTold)
{
    struct Case {
        const char* name;
        int folder;
        int command;
        unsigned int question;
    };
    const Case cases[] = {
        {"delete for good", 23, ID_FAX_DELETE, 1743},
        {"block sender", 0, ID_FAX_BLOCKSENDER, 1957},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }, 30000)) << "connected again";
        const int id = AddRecord(c.folder ? c.folder : folder, 0x0200, QStringLiteral("06"), QStringLiteral("5551234"));
        ShowAndSelect(c.folder ? c.folder : folder, {id});
        ASSERT_TRUE(view->IsCommandEnabled(c.command));
        asked.clear();
        // The user reads the question while the server goes away. Reconnection is held until the
        // answer was handled: a connect begun meanwhile would be told as one under way.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int flags) {
            asked.push_back(text);
            if ((flags & MB_TYPEMASK) == MB_YESNO) {
                CServer::m_bAllowAutoConnect = false;
                server.CloseClient();
                EXPECT_TRUE(PumpUntil([] { return IsConnected() != 1; }));
            }
            return IDYES;
        });
        view->OnCommand(c.command);
        CServer::m_bAllowAutoConnect = true;
        EXPECT_EQ(asked, (std::vector<QString>{LoadUiString(c.question), LoadUiString(1758)}));
        Record_s rec;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id)) << "the fax stays";
        EXPECT_GE(view->FindRowByRecID(id), 0);
        std::vector<BlackInf_s> blocked;
        CDBBlack::GetBlackLists(blocked);
        EXPECT_TRUE(blocked.empty()) << "the number is not blocked";
    }
}

// Three faxes deleted for good on a disk that fills as the second is deleted: the first is gone
// here and the server is told of it; the second is told to the user once and stays, here and on
// the server; the third is not even tried (the disk would have room again for it).
TEST_F(FaxListFullDiskTest, ADeleteForGoodStopsAtTheFirstRefusalAndTheServerHearsOnlyOfWhatWent)
{
    std::map<int, QString> titles;
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        const int id = AddRecord(23, 0x0500 + i, QStringLiteral("06"));
        Record_s rec;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id));
        rec.Title = QStringLiteral("final%1").arg(i);
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
        titles[id] = rec.Title;
        ids.push_back(id);
    }
    ShowAndSelect(23, {ids[0], ids[1], ids[2]});
    // The order the command takes them in: the list's.
    QVector<int> order;
    view->GetSelectedRecIDs(order);
    ASSERT_EQ(order.size(), 3);
    DatabaseWriteHook fill("fill_fax", "TCFaxRecord", "Title", titles[order[1]], [this] { disk->Fill(); });
    DatabaseWriteHook free("free_fax", "TCFaxRecord", "Title", titles[order[2]], [this] { disk->Free(); });
    ASSERT_TRUE(fill.Armed() && free.Armed());
    answer = IDYES;

    view->OnCommand(ID_FAX_DELETE);
    const UserInfo_s user = CServer::GetUserInfo();
    const QString noSpace =
        FillUiText(LoadUiString(40422), {QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)))});
    EXPECT_EQ(asked, (std::vector<QString>{LoadUiString(1743), FillUiText(LoadUiString(40421), {noSpace})}));
    for (int i = 0; i < 3; ++i) {
        Record_s rec;
        EXPECT_EQ(CDBFaxRec::GetFaxRecByRecID(rec, order[i]), i > 0) << i;
        EXPECT_EQ(view->FindRowByRecID(order[i]) >= 0, i > 0) << i;
    }
    // Frames go out in order: the one delete with the time request behind it, then the one sent now.
    COPSTime::SendReqTime();
    ASSERT_EQ(WaitOpcodes(3), (std::vector<uint8_t>{163, 165, 165}));
    const Bytes body = BodyOf(163);
    const auto firstIndex = std::find(ids.begin(), ids.end(), order[0]) - ids.begin();
    EXPECT_EQ(DeletedFaxId(body), std::optional<uint64_t>(0x0500 + firstIndex)) << "the fax deleted here";
}

// Ten faxes copied into a folder whose disk fills after the third: the user is told, and the paste
// made again once there is room copies the seven that were not, so the folder holds each fax once.
// A paste that went whole may be made again.
TEST_F(FaxListFullDiskTest, APasteAgainAfterARefusalCopiesOnlyWhatWasNotCopied)
{
    FolderInf_s f;
    f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    f.ParentID = 1;
    f.FolderName = QStringLiteral("Archive");
    const int archive = int(CDBFolder::AddFolder(f));
    host.BuildTree();
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(AddRecord(folder, 0x400 + i, QStringLiteral("06")));
    host.selected = folder;
    CFaxManager::FillList(view.get(), folder, true);
    view->selectAll();
    view->OnCommand(ID_EDIT_COPY);
    ShowAndSelect(archive, {});
    int pasted = 0;
    QObject::connect(view->Model(), &QAbstractItemModel::rowsInserted, view.get(), [this, &pasted] {
        if (++pasted == 3) {
            EXPECT_TRUE(disk->Fill());
        }
    });
    const auto faxIdsIn = [](int folderId) {
        std::vector<Record_s> recs;
        CDBFaxRec::GetFaxRecs(recs, folderId);
        std::multiset<int> faxIds;
        for (const Record_s& rec : recs)
            faxIds.insert(rec.FaxID);
        return faxIds;
    };
    std::multiset<int> all;
    for (int i = 0; i < 10; ++i)
        all.insert(0x400 + i);

    view->OnCommand(ID_EDIT_PASTE);
    const UserInfo_s user = CServer::GetUserInfo();
    const QString noSpace =
        FillUiText(LoadUiString(40422), {QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)))});
    EXPECT_EQ(asked, std::vector<QString>{FillUiText(LoadUiString(40421), {noSpace})});
    EXPECT_EQ(faxIdsIn(archive).size(), 3u);
    EXPECT_EQ(view->Model()->rowCount(), 3);

    disk->Free();
    asked.clear();
    view->OnCommand(ID_EDIT_PASTE);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(faxIdsIn(archive), all) << "each fax once";
    EXPECT_EQ(view->Model()->rowCount(), 10);
    EXPECT_EQ(faxIdsIn(folder), all) << "the originals stay";

    view->OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(faxIdsIn(archive).size(), 20u) << "a whole paste copies everything again";
}

} // namespace

// A state answer (145) the full disk refuses is kept and shows the fax unread; the user marks it
// read once there is room, before the kept answer is written again: the mark is made over the row
// the user saw, so the fax stays read, stored and shown, and the kept answer lands with it.
TEST_F(FaxListFullDiskTest, AReadMarkOverAKeptUnreadMarkLeavesTheFaxRead)
{
    const int a = AddRecord(8, 0x500, QStringLiteral("00"));
    const int b = AddRecord(8, 0x501, QStringLiteral("00"));
    // A fax the user sends (RecType 1): the server's state answers are about such faxes only.
    Record_s outgoing;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(outgoing, a));
    outgoing.RecType = 1;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(outgoing));
    ASSERT_TRUE(disk->Fill());
    Bytes state;
    TestFaxServer::PutUInt32(state, uint32_t(a));
    TestFaxServer::PutString(state, "00");
    TestFaxServer::PutString(state, "2026-03-04 05:00:00");
    Deliver(145, state);
    Record_s shown;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(shown, a));
    ASSERT_EQ(shown.SubType & 1, 0) << "kept: shown unread";
    ASSERT_FALSE(CKeptWrites::IsEmpty());
    // Several rows at once, so that selecting marks nothing by itself; no event loop runs between
    // the room and the mark, so the retry does not come first.
    ShowAndSelect(8, {a, b});
    ASSERT_TRUE(view->Model()->IsUnreadAt(view->FindRowByRecID(a)));
    disk->Free();
    view->OnCommand(ID_FAX_MARKREAD);
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(stored, a));
    EXPECT_EQ(stored.SubType & 1, 1);
    EXPECT_EQ(stored.SentTime, QStringLiteral("2026-03-04 05:00:00")) << "the kept answer landed with the mark";
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(shown, a));
    EXPECT_EQ(shown.SubType & 1, 1);
    EXPECT_FALSE(view->Model()->IsUnreadAt(view->FindRowByRecID(a)));
    EXPECT_TRUE(asked.empty());
}
