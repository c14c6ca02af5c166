// The fax search over 100,000 records by a subject word and by a sender's name (two users of that
// name, so two number terms), and the import of a batch list of 10,000 orders: the CSV read, and
// each order looked up in the fax and order tables. Targets on the development machine: 300 ms
// for a search, 1 s for the import.
#include "BenchClient.h"
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CDlgFaxSearch.h"
#include "CDlgFaxSend.h"
#include "RunBenchmarks.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const int kRecords = 100000;
const int kOrders = 10000;
QString g_strCsv;

void Fill()
{
    for (int id : {1, 2}) {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = QStringLiteral("u%1").arg(id);
        user.SUserName = QString::fromUtf8("王芳");
        user.FaxTel = QStringLiteral("010-6000000%1").arg(id);
        CDBUser::AddLocalUser(user);
    }
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 0; i < kRecords; ++i) {
        Record_s r;
        r.FolderID = 4;
        r.Type = "01";
        r.Status = "13";
        r.FaxID = i + 1;
        // One subject in a hundred holds the word searched for; one sender in fifty is a user named.
        r.Title = i % 100 == 0 ? QString::fromUtf8("采购合同 %1").arg(i) : QStringLiteral("Quarterly report %1").arg(i);
        r.SendNum = i % 50 == 0 ? QStringLiteral("010-6000000%1").arg(1 + i / 50 % 2) : QStringLiteral("021-%1").arg(i);
        r.SendTime = QStringLiteral("2026-06-01 09:30:00");
        r.OrderNum = QStringLiteral("ORD%1").arg(i);
        r.StorePath = QStringLiteral("20260601093000--%1.tif").arg(i);
        r.CheckExp = QString::fromUtf8("U1→U2");
        r.Remark = QString::fromUtf8("备注 remark");
        CDBFaxRec::AddFaxRec(r);
    }
    CClientDBManager::m_DB.CommitTrans();
}

CDlgFaxSearch::SearchInput Input()
{
    CDlgFaxSearch::SearchInput input;
    input.timeFrom = QDateTime(QDate(2026, 1, 1), QTime(1, 1, 1));
    input.timeTo = QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0));
    return input;
}

void Search(benchmark::State& state, const CDlgFaxSearch::SearchInput& input, size_t expected)
{
    std::vector<Record_s> recs;
    for (auto _ : state) {
        const CDlgFaxSearch::SearchQuery query = CDlgFaxSearch::BuildQuery(input);
        CDBFaxRec::GetFaxRecByCondition(recs, query.approverIds, query.sealIds, query.condition, query.byApprovers,
                                        query.bySeals);
        benchmark::DoNotOptimize(recs.data());
    }
    if (recs.size() != expected)
        state.SkipWithError("wrong number of records");
    state.counters["matches"] = double(recs.size());
}

void BM_SearchBySubjectWord(benchmark::State& state)
{
    CDlgFaxSearch::SearchInput input = Input();
    input.strTitle = QString::fromUtf8("合同");
    Search(state, input, kRecords / 100);
}
BENCHMARK(BM_SearchBySubjectWord)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SearchBySenderName(benchmark::State& state)
{
    CDlgFaxSearch::SearchInput input = Input();
    input.strSender = QString::fromUtf8("王芳");
    Search(state, input, kRecords / 50);
}
BENCHMARK(BM_SearchBySenderName)->Unit(benchmark::kMillisecond)->MinTime(3);

// The list read and every order looked up, as an import does before it asks the server.
void BM_ImportOrderList(benchmark::State& state)
{
    std::vector<StringPair> orders;
    QStringList missing;
    for (auto _ : state) {
        CDlgFaxSend::ReadOrderList(g_strCsv, orders);
        missing = CDlgFaxSend::FindMissingOrders(orders);
        benchmark::DoNotOptimize(missing.size());
    }
    // Every second order of the list is not filed.
    if (orders.size() != size_t(kOrders) || missing.size() != kOrders / 2)
        state.SkipWithError("wrong number of orders");
}
BENCHMARK(BM_ImportOrderList)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    BenchClient client(argc, argv);
    if (!client.IsReady())
        return 1;
    Fill();
    QByteArray csv = QString::fromUtf8("序号,申请编号,发送页\n").toUtf8();
    for (int i = 0; i < kOrders; ++i)
        csv += QStringLiteral("%1,ORD%2,1|3\n").arg(i + 1).arg(i % 2 == 0 ? i : kRecords + i).toUtf8();
    g_strCsv = client.FilePath(QStringLiteral("orders.csv"));
    QFile file(g_strCsv);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return 3;
    file.close();
    return RunBenchmarks(argc, argv);
}
