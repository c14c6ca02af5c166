// A fax folder of 100,000 records: listing it, and a subject search over it, each beside the
// engine alone stepping every column of the same rows of the same file.
#include "BenchHome.h"
#include "BenchLogOn.h"
#include "CClientDBManager.h"
#include "CDBCondition.h"
#include "CDBFaxRec.h"
#include "DaoSettings.h"
#include "RawEngine.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kRecords = 100000;
const int kFolder = 4;

// The engine's own connection to the user's file, opened after the rows are written.
std::unique_ptr<RawEngine> g_engine;

// The rows of the folder, and the stored form of the searched word (escaped as the table
// keeps it) for the engine, which matches stored texts.
const char kFolderRows[] = "SELECT * FROM TCFaxRecord WHERE FolderID = 4;";
const char kTitleRows[] = "SELECT * FROM TCFaxRecord WHERE FolderID = 4 AND Title LIKE '%=E5=90=88=E5=90=8C%';";
const char kRemarkRows[] = "SELECT * FROM TCFaxRecord WHERE FolderID = 4 AND Remark LIKE '%=E5=90=88=E5=90=8C%';";

void Check(benchmark::State& state, size_t got, int64_t engineRows, size_t expected)
{
    if (got != expected || engineRows != int64_t(expected))
        state.SkipWithError("wrong number of records");
}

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
    SideBySide sides(state);
    std::vector<Record_s> recs;
    int64_t engineRows = 0;
    for (auto _ : state) {
        sides.Library([&] { CDBFaxRec::GetFaxRecs(recs, kFolder); });
        benchmark::DoNotOptimize(recs.data());
        sides.Engine([&] { engineRows = g_engine->StepEveryColumn(kFolderRows); });
    }
    sides.Report();
    Check(state, recs.size(), engineRows, kRecords);
    state.counters["records"] = double(recs.size());
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same into a new vector each time: its memory is taken from the system afresh. The
// listing is timed; dropping the vector afterwards is the caller's and is not.
void BM_ListFolderNewVector(benchmark::State& state)
{
    SideBySide sides(state);
    size_t listed = 0;
    int64_t engineRows = 0;
    for (auto _ : state) {
        auto recs = std::make_unique<std::vector<Record_s>>();
        sides.Library([&] { CDBFaxRec::GetFaxRecs(*recs, kFolder); });
        benchmark::DoNotOptimize(recs->data());
        listed = recs->size();
        state.PauseTiming();
        recs.reset();
        state.ResumeTiming();
        sides.Engine([&] { engineRows = g_engine->StepEveryColumn(kFolderRows); });
    }
    sides.Report();
    Check(state, listed, engineRows, kRecords);
}
BENCHMARK(BM_ListFolderNewVector)->Unit(benchmark::kMillisecond)->MinTime(3);

// A search of the folder by a pattern on one column, the engine matching the stored form of the
// same rows.
void Search(benchmark::State& state, const char* column, const char* engineSql, size_t expected)
{
    const CDBCondition condition = CDBCondition()
                                       .Add("FolderID", CDBCondition::Equal, kFolder)
                                       .Add(column, CDBCondition::Like, QString::fromUtf8("*合同*"));
    SideBySide sides(state);
    std::vector<Record_s> recs;
    int64_t engineRows = 0;
    for (auto _ : state) {
        sides.Library([&] { CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, condition, false, false); });
        benchmark::DoNotOptimize(recs.data());
        sides.Engine([&] { engineRows = g_engine->StepEveryColumn(engineSql); });
    }
    sides.Report();
    Check(state, recs.size(), engineRows, expected);
    state.counters["matches"] = double(recs.size());
}

void BM_SubjectSearch(benchmark::State& state)
{
    Search(state, "Title", kTitleRows, kRecords / 100);
}
BENCHMARK(BM_SubjectSearch)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same kind of search over a column whose every row is stored with escapes (the remark
// holds Chinese text), so each row is decoded before it is matched; nothing matches. The
// engine matches the stored form as it is.
void BM_SearchEscapedColumn(benchmark::State& state)
{
    Search(state, "Remark", kRemarkRows, 0);
}
BENCHMARK(BM_SearchEscapedColumn)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    if (!home.IsValid())
        return 2;
    QCoreApplication app(argc, argv);
    BenchLogOn logOn;
    if (!logOn.IsConnected())
        return 1;
    Fill();
    g_engine = std::make_unique<RawEngine>(CClientDBManager::m_strDBPath, DaoSettings::DatabasePassword());
    const int result = RunBenchmarks(argc, argv);
    g_engine.reset();
    return result;
}
