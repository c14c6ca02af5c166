// A fax folder of 100,000 records: listing it, and a subject search over it.
#include "CClientDBManager.h"
#include "CDBCondition.h"
#include "CDBFaxRec.h"
#include "CServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kRecords = 100000;
const int kFolder = 4;

void Fill()
{
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 0; i < kRecords; ++i) {
        Record_s r;
        r.FolderID = kFolder;
        r.Type = "01";
        r.Status = "06";
        r.FaxID = i + 1;
        r.UserID = 7;
        // One subject in a hundred holds the word searched for.
        r.Title = i % 100 == 0 ? QString::fromUtf8("采购合同 %1").arg(i) : QStringLiteral("Quarterly report %1").arg(i);
        r.SendNum = QStringLiteral("010-%1").arg(60000000 + i);
        r.TargetNum = "010-88886666|021-55557777";
        r.RecTime = "2026-12-14 09:30:00";
        r.StorePath = QStringLiteral("20261214093000--%1.tif").arg(i);
        r.CheckExp = QString::fromUtf8("U1→U2&U3");
        r.Remark = QString::fromUtf8("备注 remark");
        CDBFaxRec::AddFaxRec(r);
    }
    CClientDBManager::m_DB.CommitTrans();
}

void BM_ListFolder(benchmark::State& state)
{
    std::vector<Record_s> recs;
    for (auto _ : state) {
        CDBFaxRec::GetFaxRecs(recs, kFolder);
        benchmark::DoNotOptimize(recs.data());
    }
    if (recs.size() != size_t(kRecords))
        state.SkipWithError("wrong number of records");
    state.counters["records"] = double(recs.size());
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same into a new vector each time: its memory is taken from the system afresh.
void BM_ListFolderNewVector(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Record_s> recs;
        CDBFaxRec::GetFaxRecs(recs, kFolder);
        benchmark::DoNotOptimize(recs.data());
    }
}
BENCHMARK(BM_ListFolderNewVector)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SubjectSearch(benchmark::State& state)
{
    const CDBCondition condition =
        CDBCondition().Add("FolderID", CDBCondition::Equal, kFolder).Add("Title", CDBCondition::Like, QString::fromUtf8("*合同*"));
    std::vector<Record_s> recs;
    for (auto _ : state) {
        CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, condition, false, false);
        benchmark::DoNotOptimize(recs.data());
    }
    if (recs.size() != size_t(kRecords / 100))
        state.SkipWithError("wrong number of matches");
    state.counters["matches"] = double(recs.size());
}
BENCHMARK(BM_SubjectSearch)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same kind of search over a column whose every row is stored with escapes (the remark
// holds Chinese text), so each row is decoded before it is matched; nothing matches.
void BM_SearchEscapedColumn(benchmark::State& state)
{
    const CDBCondition condition =
        CDBCondition().Add("FolderID", CDBCondition::Equal, kFolder).Add("Remark", CDBCondition::Like, QString::fromUtf8("*合同*"));
    std::vector<Record_s> recs;
    for (auto _ : state) {
        CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, condition, false, false);
        benchmark::DoNotOptimize(recs.data());
    }
    if (!recs.empty())
        state.SkipWithError("unexpected matches");
}
BENCHMARK(BM_SearchEscapedColumn)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("TOVIFAX_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    UserInfo_s user;
    user.LoginID = "bench";
    CServer::SetUserInfo(user, false);
    if (!CClientDBManager::ConnectDB(user.LoginID))
        return 1;
    Fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CClientDBManager::Disconnect();
    return 0;
}
