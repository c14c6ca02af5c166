// The address book and the recipient picker on 10,000 contacts (half private, half public), 2,000
// internal users and 500 groups (offscreen platform): opening each window (its first search read,
// listed and painted), and expanding a group of 1,000 members into its address text.
#include "BenchClient.h"
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDBUser.h"
#include "CDlgAddressBook.h"
#include "CDlgSelUser.h"
#include "CSortListCtrl.h"
#include "RunBenchmarks.h"


#include <benchmark/benchmark.h>

namespace {

const int kContacts = 10000;
const int kUsers = 2000;
const int kGroups = 500;
const int kBigGroupMembers = 1000;
int g_bigGroup = 0;

// Adds its rows inside one transaction, so the setup pays for one commit instead of one per row.
// It has to run once, before the benchmarks, because their checks expect exactly the totals of the
// constants.
void Fill()
{
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 0; i < kContacts; ++i) {
        ContactInfo_s contact;
        // Alternates 0 and 1, which splits the 10,000 contacts into 5,000 of each kind.
        contact.Private = i % 2;
        contact.PublicContactID = i;
        contact.SName = QStringLiteral("联系人%1").arg(i);
        contact.Company = QStringLiteral("公司 %1").arg(i % 97);
        contact.FaxTel = QStringLiteral("010%1").arg(60000000 + i);
        // One contact in three gets an extension: i = 1002 gives "2", i = 1003 gives none.
        contact.FaxExt = i % 3 == 0 ? QStringLiteral("%1").arg(i % 1000) : QString();
        contact.Email = QStringLiteral("c%1@example.com").arg(i);
        contact.Province = QStringLiteral("四川省");
        contact.City = QStringLiteral("成都市");
        CDBContact::AddContact(contact);
    }
    for (int i = 1; i <= kUsers; ++i) {
        UserInfo_s user;
        user.SUserID = i;
        user.LoginID = QStringLiteral("u%1").arg(i);
        user.SUserName = QStringLiteral("用户%1").arg(i);
        user.FaxTel = QStringLiteral("8%1").arg(1000 + i);
        CDBUser::AddLocalUser(user);
    }
    for (int g = 0; g < kGroups; ++g) {
        Group_s group;
        group.IType = 10;
        // A group's number is known only when AddGroup returns it, so the row goes in with a
        // distinct negative InID (-1 to -500) and is then rewritten with InID equal to IncID.
        group.InID = -1 - g;
        group.SName = QStringLiteral("通讯组%1").arg(g);
        group.Enable = 1;
        group.IncID = CDBGroup::AddGroup(group);
        group.InID = group.IncID;
        CDBGroup::ModiGroup(group);
        const int members = g == 0 ? kBigGroupMembers : 10;
        for (int m = 0; m < members; ++m) {
            Group_s member;
            member.Belong = group.IncID;
            member.IType = m % 2 == 0 ? 1 : 2;
            // In group 0 neither type repeats a number: even m gives 2, 6, up to 1998, odd m gives
            // 2, 4, up to 1000, all within the counts filled above.
            member.InID = m % 2 == 0 ? 2 * m + 2 : 1 + m % kUsers;
            member.Sort = m;
            member.Enable = 1;
            CDBGroup::AddGroup(member);
        }
        if (g == 0)
            g_bigGroup = group.IncID;
    }
    CClientDBManager::m_DB.CommitTrans();
}

// The dialog lives in the loop body, so its destruction is timed along with its construction and
// first paint.
void BM_OpenAddressBook(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        CDlgAddressBook book;
        book.show();
        book.repaint();
        rows = book.findChild<CSortListCtrl*>(QStringLiteral("1015"))->GetItemCount();
    }
    // 10,500 rows, without the internal users; only the last iteration's count is checked.
    if (rows != kContacts + kGroups)
        state.SkipWithError("wrong number of rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenAddressBook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenRecipientPicker(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        CDlgSelUser picker(CDlgSelUser::TARGET_RECIPIENTS);
        picker.show();
        picker.repaint();
        rows = picker.findChild<CSortListCtrl*>(QStringLiteral("1122"))->GetItemCount();
    }
    // The picker lists the internal users too, hence 14,500 rows.
    if (rows != kContacts + kUsers + kGroups)
        state.SkipWithError("wrong number of rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenRecipientPicker)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpandGroup(benchmark::State& state)
{
    ContactInfo_s row;
    // Makes the row a group: 10 is the IType that Fill gives its groups, and ContactID then
    // carries the group's IncID.
    row.Private = 10;
    row.ContactID = g_bigGroup;
    QString text;
    for (auto _ : state)
        text = RecipientTextOfRow(row);
    // Each member must contribute one semicolon, so a member lost in the expansion fails the run.
    if (text.count(QLatin1Char(';')) != kBigGroupMembers)
        state.SkipWithError("wrong number of members");
}
BENCHMARK(BM_ExpandGroup)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    BenchClient client(argc, argv);
    if (!client.IsReady())
        return 1;
    Fill();
    return RunBenchmarks(argc, argv);
}
