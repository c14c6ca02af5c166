// The two flow builders over 5,000 local users (offscreen platform): a search with an empty
// keyword (every eligible user listed, the list painted) and a search by part of a fax number,
// in the approval-flow builder and in the seal-flow builder (by a user column and by seal name).
#include "BenchClient.h"
#include "CClientDBManager.h"
#include "CDBBadge.h"
#include "CDBUser.h"
#include "CDlgSelBadge.h"
#include "CDlgSelCheckor.h"
#include "CReportList.h"
#include "DialogBuilder.h"
#include "RunBenchmarks.h"
#include "UiString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the search button of the two flow dialogs, from the click until the result list is
// repainted. main fills the local tables once with 20 seals and 5,000 users, so the row counts the
// benchmarks expect follow from the values written there. The four benchmarks pass their control
// ids, keyword and column index to one shared template, which works the dialog through its
// widgets.
const int kUsers = 5000;

void Fill()
{
    // One transaction holds all 5,020 inserts, so they are committed once. Their results are not
    // looked at here; a missing user shows later as a wrong row count.
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 1; i <= 20; ++i) {
        BadgeList_s badge;
        badge.BadgeID = i;
        badge.BadgeName = QStringLiteral("印章%1").arg(i);
        CDBBadge::AddBadge(badge);
    }
    for (int i = 1; i <= kUsers; ++i) {
        UserInfo_s user;
        user.SUserID = i;
        user.LoginID = QStringLiteral("user%1").arg(i);
        user.SUserName = QStringLiteral("用户%1").arg(i);
        // Padded to five digits: user 1200 gets 010801200. The fax number search relies on this,
        // as 0108012 then fits users 1200 to 1299 and no others.
        user.FaxTel = QStringLiteral("0108%1").arg(i, 5, 10, QLatin1Char('0'));
        user.FaxExt = QString::number(i % 100);
        user.SPosition = QStringLiteral("职员");
        user.Email = QStringLiteral("user%1@example.com").arg(i);
        user.Permission = QStringLiteral("1|2|13|14");
        // Two different seals for each user, both within 1 to 20: user 1 holds 2 and 9, user 13
        // holds 14 and 1.
        user.BadgeList = QStringLiteral("%1|%2").arg(1 + i % 20).arg(1 + (i + 7) % 20);
        CDBUser::AddLocalUser(user);
    }
    CClientDBManager::m_DB.CommitTrans();
}

// Controls are found by object name, which is the control id written as a number. Keyword and
// column are set before the loop, so an iteration is only the click and the painting. The row
// count is checked after the loop, for the last search.
template <typename Dialog>
void Search(benchmark::State& state, int keywordId, int attributeId, int searchId, int listId, const QString& keyword,
            int attribute, int expected)
{
    Dialog dialog;
    dialog.show();
    dialog.template findChild<QLineEdit*>(QString::number(keywordId))->setText(keyword);
    dialog.template findChild<QComboBox*>(QString::number(attributeId))->setCurrentIndex(attribute);
    auto* search = dialog.template findChild<QPushButton*>(QString::number(searchId));
    auto* list = dialog.template findChild<CReportList*>(QString::number(listId));
    for (auto _ : state) {
        search->click();
        list->repaint();
    }
    if (list->GetItemCount() != expected)
        state.SkipWithError("wrong number of rows");
}

void BM_CheckorSearchAll(benchmark::State& state)
{
    Search<CDlgSelCheckor>(state, CDlgSelCheckor::IDC_EDIT_KEYWORD, CDlgSelCheckor::IDC_COMBO_ATTRIBUTE,
                           CDlgSelCheckor::IDC_BUTTON_SEARCH, CDlgSelCheckor::IDC_LIST_USER, QString(), 0, kUsers);
}
BENCHMARK(BM_CheckorSearchAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckorSearchFaxNumber(benchmark::State& state)
{
    Search<CDlgSelCheckor>(state, CDlgSelCheckor::IDC_EDIT_KEYWORD, CDlgSelCheckor::IDC_COMBO_ATTRIBUTE,
                           CDlgSelCheckor::IDC_BUTTON_SEARCH, CDlgSelCheckor::IDC_LIST_USER, QStringLiteral("0108012"), 1,
                           100);
}
BENCHMARK(BM_CheckorSearchFaxNumber)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BadgeSearchAll(benchmark::State& state)
{
    Search<CDlgSelBadge>(state, CDlgSelBadge::IDC_EDIT_KEYWORD, CDlgSelBadge::IDC_COMBO_ATTRIBUTE,
                         CDlgSelBadge::IDC_BUTTON_SEARCH, CDlgSelBadge::IDC_LIST_USER, QString(), 1, kUsers);
}
BENCHMARK(BM_BadgeSearchAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BadgeSearchSealName(benchmark::State& state)
{
    // Every seal name holds this keyword and every user has two seals, yet 5,000 rows are
    // expected: a user is listed once, not once for each matching seal.
    Search<CDlgSelBadge>(state, CDlgSelBadge::IDC_EDIT_KEYWORD, CDlgSelBadge::IDC_COMBO_ATTRIBUTE,
                         CDlgSelBadge::IDC_BUTTON_SEARCH, CDlgSelBadge::IDC_LIST_USER, QStringLiteral("印章"), 0,
                         kUsers);
}
BENCHMARK(BM_BadgeSearchSealName)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    BenchClient client(argc, argv);
    if (!client.IsReady())
        return 1;
    DialogBuilder::SetTextSource(LoadUiString);
    Fill();
    return RunBenchmarks(argc, argv);
}
