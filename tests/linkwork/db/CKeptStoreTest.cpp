// The store of what the database refused: everything in it belongs to one database, and one
// follower hears of every change of it.
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CKeptStore.h"
#include "CServer.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <functional>
#include <string>
#include <vector>

namespace {

class CKeptStoreTest : public ::testing::Test
{
protected:
    static inline int changes = 0;
    static inline std::vector<std::string> warnings;
    QtMessageHandler m_oldHandler = nullptr;

    void SetUp() override
    {
        changes = 0;
        warnings.clear();
        CKeptStore::SetFollower([] { ++changes; });
        m_oldHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings.push_back(text.toStdString());
        });
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_oldHandler);
        CKeptStore::SetFollower(nullptr);
        CKeptStore::Forget();
        CClientDBManager::Disconnect();
    }

    static void Open(const QString& loginId)
    {
        UserInfo_s user;
        user.LoginID = loginId;
        user.SUserID = 42;
        CServer::SetUserInfo(user, false);
        ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    }

    static int AddFax(const QString& title)
    {
        Record_s rec;
        rec.FolderID = 9;
        rec.Status = QStringLiteral("01");
        rec.Title = title;
        rec.TargetNum = QStringLiteral("111|222");
        return CDBFaxRec::AddFaxRec(rec);
    }

    // What a fax's end keeps on a full disk: its move to 失败 and the copy of the numbers it did not
    // reach; with them the user's row and the upload in flight.
    static void KeepAllFor(int fax)
    {
        CKeptStore::Change ended;
        ended.change.Set(&Record_s::FolderID, 20).Set(&Record_s::Status, QStringLiteral("14"));
        CKeptStore::Keep(fax, ended);
        Record_s copy;
        copy.RecID = fax;
        copy.FolderID = 20;
        copy.Status = QStringLiteral("14");
        copy.Title = QStringLiteral("copy");
        copy.TargetNum = QStringLiteral("222");
        CKeptStore::AddWaiting(copy);
        UserInfo_s user;
        user.SUserID = 77;
        user.LoginID = QStringLiteral("kept-user");
        user.SUserName = QStringLiteral("Kept");
        CKeptStore::KeepUser(user, true);
        CKeptStore::SetInFlight(fax);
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
};

} // namespace

// Everything kept belongs to the database open when it came. While none is open it waits, and its
// own database takes it again; another database opened lets all of it go at once, said once in the
// log, and none of it lands there.
TEST_F(CKeptStoreTest, EverythingKeptBelongsToOneDatabase)
{
    Open(QStringLiteral("keptstore-a"));
    const int fax = AddFax(QStringLiteral("fax"));
    ASSERT_GT(fax, 0);
    KeepAllFor(fax);
    EXPECT_EQ(changes, 4) << "each change told";
    EXPECT_EQ(Titles(), (std::vector<std::string>{"fax 20"})) << "read with its kept change";

    CClientDBManager::Disconnect();
    EXPECT_FALSE(CKeptStore::IsEmpty()) << "no database open: it waits";
    EXPECT_EQ(CKeptStore::Waiting().size(), 1u);
    EXPECT_EQ(CKeptStore::UserRows(), 1u);
    EXPECT_EQ(CKeptStore::InFlight(), fax);
    EXPECT_EQ(CKeptStore::Changes().size(), 1u);

    Open(QStringLiteral("keptstore-b"));
    const int other = AddFax(QStringLiteral("other"));
    ASSERT_GT(other, 0);
    const int before = changes;
    // Each part asked on its own: all of it went with the first look.
    EXPECT_TRUE(CKeptStore::Waiting().empty());
    EXPECT_EQ(CKeptStore::UserRows(), 0u);
    EXPECT_EQ(CKeptStore::InFlight(), 0);
    EXPECT_TRUE(CKeptStore::Changes().empty());
    EXPECT_TRUE(CKeptStore::IsEmpty());
    EXPECT_EQ(changes, before + 1) << "the drop told once";
    EXPECT_EQ(warnings,
              std::vector<std::string>{"1 kept fax record changes, 1 new records, 1 user rows and 1 upload in flight "
                                       "dropped: another database is open"});
    EXPECT_TRUE(CKeptStore::Land());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"other 9"})) << "nothing of the other database landed here";
    UserInfo_s user;
    EXPECT_FALSE(CDBUser::GetLocalUser(77, user));
    CClientDBManager::Disconnect();

    // Kept again for the first database, which then comes back: it lands there, the new record
    // before the change that depends on it.
    Open(QStringLiteral("keptstore-a"));
    KeepAllFor(fax);
    CClientDBManager::Disconnect();
    EXPECT_FALSE(CKeptStore::Land()) << "no database open";
    Open(QStringLiteral("keptstore-a"));
    EXPECT_TRUE(CKeptStore::Land());
    EXPECT_TRUE(CKeptStore::IsEmpty());
    EXPECT_EQ(CKeptStore::InFlight(), fax) << "the upload in flight is not a write";
    const std::vector<Record_s> landed = CKeptStore::TakeLanded();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_GT(landed[0].RecID, fax) << "stored with a RecID of its own";
    EXPECT_EQ(Titles(), (std::vector<std::string>{"fax 20", "copy 20"}));
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(stored, fax));
    EXPECT_EQ(stored.Status, QStringLiteral("14"));
    EXPECT_TRUE(CDBUser::GetLocalUser(77, user));
    EXPECT_EQ(warnings.size(), 1u) << "nothing more dropped";
}

// A change that depends on a new record waiting lands only after it, whoever lands the change: the
// user's write of the record, its deletion for good, a record filed in its place each store the
// copy first.
TEST_F(CKeptStoreTest, EveryWriteOfARecordStoresTheNewRecordsItDependsOnFirst)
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
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Open(QStringLiteral("keptstore-road%1").arg(++n));
        const int fax = AddFax(QStringLiteral("fax"));
        ASSERT_GT(fax, 0);
        KeepAllFor(fax);
        CKeptStore::SetInFlight(0);
        ASSERT_TRUE(road.write(fax));
        EXPECT_TRUE(CKeptStore::Changes().empty());
        EXPECT_TRUE(CKeptStore::Waiting().empty());
        EXPECT_EQ(CKeptStore::TakeLanded().size(), 1u);
        std::vector<std::string> titles;
        if (!road.written.empty())
            titles.push_back(road.written);
        titles.push_back("copy 20");
        EXPECT_EQ(Titles(), titles);
        CKeptStore::Forget();
        CClientDBManager::Disconnect();
    }
}
