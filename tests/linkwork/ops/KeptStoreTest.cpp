// The store of what the database refused, filled as the library fills it on a full disk: all of it
// belongs to one database, and a change lands only after the new records it depends on, whoever
// lands it.
#include "FaxTrafficFixture.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CKeptStore.h"
#include "CKeptWrites.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class KeptStoreTest : public FaxTrafficFixture {
protected:
    KeptStoreTest() : FaxTrafficFixture(true) {}

    // The warnings that say what was dropped.
    static inline std::vector<std::string> dropped;
    QtMessageHandler m_oldHandler = nullptr;

    void SetUp() override
    {
        FaxTrafficFixture::SetUp();
        dropped.clear();
        m_oldHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("dropped")))
                dropped.push_back(text.toStdString());
        });
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_oldHandler);
        FaxTrafficFixture::TearDown();
    }

    static int AddFax(const QString& title)
    {
        Record_s rec;
        rec.RecType = 1;
        rec.FolderID = 9;
        rec.Status = QStringLiteral("01");
        rec.Title = title;
        rec.TargetNum = QStringLiteral("111|222");
        return CDBFaxRec::AddFaxRec(rec);
    }

    // On a full disk, what a fax's end keeps: its move to 失败 and the copy of the number it did
    // not reach; with user, the user's row and the fax handed to the server too. Then room again, with
    // nothing tried yet.
    void KeepFor(int fax, bool user)
    {
        ASSERT_TRUE(disk->Fill());
        ASSERT_EQ(CKeptWrites::ChangeFaxRec(fax, FaxRecChange()
                                                     .Set(&Record_s::FolderID, 20)
                                                     .Set(&Record_s::Status, QStringLiteral("14"))),
                  CDBFaxRec::CHANGE_KEPT);
        Record_s copy;
        copy.RecID = fax;
        copy.FolderID = 20;
        copy.Status = QStringLiteral("14");
        copy.Title = QStringLiteral("copy");
        copy.TargetNum = QStringLiteral("222");
        ASSERT_FALSE(CKeptWrites::AddFaxRec(copy));
        if (user) {
            UserInfo_s row;
            row.SUserID = 77;
            row.LoginID = QStringLiteral("kept-user");
            row.SUserName = QStringLiteral("Kept");
            ASSERT_FALSE(CKeptWrites::SaveLocalUser(row, true));
            ASSERT_TRUE(CKeptWrites::BeginUpload(fax));
        }
        disk->Free();
    }

    // "<Title> <FolderID>" of every record, as read.
    static std::vector<std::string> Titles()
    {
        std::vector<Record_s> recs;
        CDBFaxRec::GetFaxRecs(recs);
        std::vector<std::string> titles;
        for (const Record_s& rec : recs)
            titles.push_back(rec.Title.toStdString() + ' ' + std::to_string(rec.FolderID));
        return titles;
    }

    static bool HasUser77()
    {
        UserInfo_s row;
        return CDBUser::GetLocalUser(77, row);
    }
};

} // namespace

// Everything kept belongs to the database open when it came. While none is open it waits, and its
// own database takes it again; another database opened lets all of it go at once, said once in the
// log, and none of it lands there.
TEST_F(KeptStoreTest, EverythingKeptBelongsToOneDatabase)
{
    const int fax = AddFax(QStringLiteral("fax"));
    ASSERT_GT(fax, 0);
    ASSERT_NO_FATAL_FAILURE(KeepFor(fax, true));
    EXPECT_EQ(Titles(), std::vector<std::string>{"fax 20"}) << "read with its kept change";

    CClientDBManager::Disconnect();
    EXPECT_FALSE(CKeptWrites::Flush()) << "no database open: it waits";
    EXPECT_EQ(CKeptStore::Waiting().size(), 1u);
    EXPECT_EQ(CKeptStore::UserRows(), 1u);
    EXPECT_EQ(CKeptStore::Changes().size(), 1u);

    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId + QStringLiteral("-other")));
    const int other = AddFax(QStringLiteral("other"));
    ASSERT_GT(other, 0);
    // Each part asked on its own: all of it went with the first look.
    EXPECT_TRUE(CKeptStore::Waiting().empty());
    EXPECT_EQ(CKeptStore::UserRows(), 0u);
    EXPECT_TRUE(CKeptStore::Changes().empty());
    EXPECT_EQ(dropped, std::vector<std::string>{"1 kept fax record changes, 1 new records and 1 user rows dropped: "
                                                "another database is open"});
    EXPECT_TRUE(CKeptWrites::Flush());
    EXPECT_EQ(Titles(), std::vector<std::string>{"other 9"}) << "nothing of the other database landed here";
    EXPECT_FALSE(HasUser77());
    CClientDBManager::Disconnect();

    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    EXPECT_EQ(Titles(), std::vector<std::string>{"fax 9"}) << "let go";
    EXPECT_FALSE(HasUser77());

    // Kept again; its own database closed and opened again takes all of it, the new record before
    // the change that depends on it, and shows the new record.
    ASSERT_NO_FATAL_FAILURE(KeepFor(fax, true));
    CClientDBManager::Disconnect();
    EXPECT_FALSE(CKeptWrites::Flush());
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    calls.clear();
    EXPECT_TRUE(CKeptWrites::Flush());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"fax 20", "copy 20"}));
    EXPECT_TRUE(HasUser77());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("insert ", 0), 0u) << calls[1];
    Record_s row;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(row, fax));
    EXPECT_EQ(row.SubType, SUBTYPE_HANDED) << "handed, in its row";
    CKeptWrites::EndUpload(fax, false);
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(row, fax));
    EXPECT_EQ(row.SubType, 0) << "its frames dropped: not handed after all";
    EXPECT_EQ(dropped.size(), 1u) << "nothing more dropped";
}

// A change that depends on a new record waiting lands only after it, whoever lands the change: the
// user's write of the record, its deletion for good and a record filed in its place each store the
// copy first.
TEST_F(KeptStoreTest, EveryWriteOfARecordStoresTheNewRecordsItDependsOnFirst)
{
    struct Road {
        const char* name;
        std::function<bool(int fax)> write;
        std::string written;   // how the fax lists after it ("" when gone)
    };
    const Road roads[] = {
        {"the user's write",
         [](int fax) {
             Record_s now;
             return CDBFaxRec::ChangeFields(fax, FaxRecChange().Set(&Record_s::Title, QStringLiteral("renamed")), now)
                 == CDBFaxRec::FIELDS_STORED;
         },
         "renamed 20"},
        {"a deletion for good", [](int fax) { return CDBFaxRec::DelFaxRec(fax); }, ""},
        {"a record filed in its place",
         [](int fax) {
             std::vector<Record_s> recs(1);
             recs[0].FolderID = 19;
             recs[0].Title = QStringLiteral("filed");
             return CDBFaxRec::WriteAsOne(recs, {fax});
         },
         "filed 19"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const int fax = AddFax(QStringLiteral("fax"));
        ASSERT_GT(fax, 0);
        ASSERT_NO_FATAL_FAILURE(KeepFor(fax, false));
        ASSERT_TRUE(road.write(fax));
        EXPECT_TRUE(CKeptWrites::IsEmpty());
        std::vector<std::string> titles;
        if (!road.written.empty())
            titles.push_back(road.written);
        titles.push_back("copy 20");
        EXPECT_EQ(Titles(), titles);
        std::vector<Record_s> all;
        CDBFaxRec::GetFaxRecs(all);
        for (const Record_s& rec : all)
            CDBFaxRec::DelFaxRec(rec.RecID);
    }
}
