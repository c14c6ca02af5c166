// Connecting (with its compaction) to a user database, and single-row inserts, each beside the
// engine alone doing the same work on the same file: opening and keying it and exporting it
// into a keyed copy; the same inserts.
#include "BenchHome.h"
#include "CClientDBManager.h"
#include "DaoSettings.h"
#include "RawEngine.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"
#include "SqlBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One full fax record row as the handlers write it: every column, texts escaped; the cost is
// bound as :cost.
std::string FaxRecordInsert(int i)
{
    SqlBuffer sql;
    const QString title = QString::fromUtf8("合同传真 %1 - 报价单").arg(i);
    const QString numbers = QString("0105550%1;0215550%2;0755550%3").arg(i % 1000).arg(i % 777).arg(i % 555);
    FormatSql(sql,
              "INSERT INTO TCFaxRecord(RecType, FolderID, LastFolderID, SubType, TradeID, SealExp, SentTime, FaxID, "
              "Type, OPType, Title, FaxServerID, UserID, TargetNum, CCNum, CutNum, CopyNum, SendNum, PickupTime, "
              "HangupTime, SendOnTime, SendTime, RecTime, EndTime, PageNum, StorePath, CheckExp, BadgeExp, Status, "
              "Cost, ResendTime, SpaceTime, Priority, AutoPrint, AuditAlwaysEnable, CostTime, CheckTime, SuccessNum, "
              "FailedNum, SendStatus, RecCh, StepNum, BadgeStepNum, RecGenDate, Remark, Data, SendCh, OrderNum, "
              "DefaultCC, MailFax, CardID) VALUES(%d, %d, %d, %d, %s, %s, %s, %d, %s, %s, %s, %d, %d, %s, %s, %s, "
              "%s, %s, %s, %s, %d, %s, %s, %s, %d, %s, %s, %s, %s, :cost, %d, %d, %s, %d, %d, %s, %s, %s, %s, %s, %d, "
              "%d, %d, %s, %s, %s, %d, %s, %s, %d, %s);",
              i % 4, 4 + i % 16, 0, 1, SqlText("").c_str(), SqlText("3|5").c_str(),
              SqlText("2026-12-14 10:00:00").c_str(), 100000 + i, SqlText("01").c_str(), SqlText("00").c_str(),
              SqlText(title).c_str(), 1, 7, SqlText(numbers).c_str(), SqlText("").c_str(), SqlText("").c_str(),
              SqlText("").c_str(), SqlText("01055500000").c_str(), SqlText("2026-12-14 10:00:01").c_str(),
              SqlText("2026-12-14 10:01:00").c_str(), 0, SqlText("2026-12-14 10:00:00").c_str(),
              SqlText("2026-12-14 10:00:00").c_str(), SqlText("2026-12-14 10:01:00").c_str(), 3,
              SqlText(QString("20261214100000--%1.tif").arg(i)).c_str(), SqlText("1&2").c_str(),
              SqlText("3").c_str(), SqlText("13").c_str(), 2, 60, SqlText("1").c_str(), 0, 0,
              SqlText("00:59").c_str(), SqlText("").c_str(), SqlText(numbers).c_str(), SqlText("").c_str(),
              SqlText("").c_str(), 1, 0, 0, SqlText("2026-12-14").c_str(), SqlText(QString::fromUtf8("备注")).c_str(),
              SqlText("").c_str(), 2, SqlText(QString("ORD%1").arg(i)).c_str(), SqlText("").c_str(), 0,
              SqlText("card0").c_str());
    return std::string(sql);
}

double FaxRecordCost(int i)
{
    return 0.25 * (i % 9);
}

void InsertFaxRecord(int i)
{
    CClientDBManager::Execute(FaxRecordInsert(i).c_str(), {{"cost", FaxRecordCost(i)}});
}

// The user "faxes<n>" with n full fax records, written once; closed again.
QString PrepareDatabase(int records)
{
    const QString user = QStringLiteral("faxes%1").arg(records);
    CClientDBManager::ConnectDB(user);
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        if (CClientDBManager::ExecScalar("SELECT count(*) FROM TCFaxRecord;") == 0) {
            CClientDBManager::m_DB.BeginTrans();
            for (int i = 0; i < records; ++i)
                InsertFaxRecord(i);
            CClientDBManager::m_DB.CommitTrans();
        }
    }
    CClientDBManager::Disconnect();
    return user;
}

// A log-on: the file compacted into a keyed copy and opened. The engine: the file opened and
// keyed, and exported into a keyed copy.
void BM_ConnectDBWithCompaction(benchmark::State& state)
{
    const QString user = PrepareDatabase(int(state.range(0)));
    const QString path = CClientDBManager::m_strDBPath;
    const QString engineCopy = path + QStringLiteral(".engine");
    const QByteArray password = DaoSettings::DatabasePassword();
    SideBySide sides(state);
    for (auto _ : state) {
        sides.Library([&] {
            if (!CClientDBManager::ConnectDB(user))
                state.SkipWithError("ConnectDB failed");
        });
        state.PauseTiming();
        CClientDBManager::Disconnect();
        state.ResumeTiming();
        sides.Engine([&] {
            RawEngine engine(path, password);
            engine.ExportTo(engineCopy);
        });
        QFile::remove(engineCopy);
    }
    sides.Report();
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ConnectDBWithCompaction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each insert its own transaction, flushed to the disk; the engine runs the same statements
// on the same file through a connection of its own, one after each of the library's, so that
// both meet the disk in the same state.
void BM_TenThousandSingleRowInserts(benchmark::State& state)
{
    // A database of its own for each repetition: every repetition inserts into an empty table.
    static int repetition = 0;
    CClientDBManager::ConnectDB(QStringLiteral("inserts%1").arg(++repetition));
    RawEngine engine(CClientDBManager::m_strDBPath, DaoSettings::DatabasePassword());
    SideBySide sides(state);
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i, next += 2) {
            sides.Library([&] {
                std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
                InsertFaxRecord(next);
            });
            sides.Engine([&] { engine.Execute(FaxRecordInsert(next + 1).c_str(), FaxRecordCost(next + 1)); });
        }
    }
    sides.Report();
    CClientDBManager::Disconnect();
}
BENCHMARK(BM_TenThousandSingleRowInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    if (!home.IsValid())
        return 2;
    return RunBenchmarks(argc, argv);
}
