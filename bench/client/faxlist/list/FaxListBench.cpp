// A folder of 100,000 faxes in the main window's fax list (offscreen platform): opening it (the
// rows filled and the first screen painted), sorting it by the date column and by the sender
// column (sorted and painted again), recounting its unread faxes, and asking whether each of the
// list's commands is enabled with every row selected. The memory counters give what the open list
// holds beyond the same list showing an empty folder: "held_mb" after freed memory went back to the
// system, "peak_mb" the growth of the process's peak while the folder was opened.
#include "BenchClient.h"
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CFaxListCommands.h"
#include "CFaxManager.h"
#include "CToviFaxCView.h"
#include "FaxFolderHost.h"
#include "FaxListColumns.h"
#include "RunBenchmarks.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>

namespace {

const int kRecords = 100000;
const int kFolder = 4;
const int kEmptyFolder = 5;

std::unique_ptr<CToviFaxCView> g_view;

// The main window's part: the folder shown is the big one; there is no tree and no preview.
class BenchHost : public FaxFolderHost {
public:
    int GetSelectedFolderID() const override { return kFolder; }
    QString GetFolderItemText(int) const override { return QString(); }
    void SetFolderItem(int, const QString&, bool) override {}
    const QAbstractItemModel* FolderTreeModel() const override { return nullptr; }
    bool HasPreview() const override { return false; }
    FaxPreviewResult PreviewFax(const QString&, int) override { return FaxPreviewResult::Unreadable; }
    void ClosePreview() override {}
    bool PreviewShowsAudio() const override { return false; }
    void ShowRecord(int, int) override {}
    QString PreviewFilePath() const override { return QString(); }
    int PreviewPageCount() const override { return 0; }
};

// A field of /proc/self/status in megabytes.
double StatusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

void Fill()
{
    std::mt19937 random(20261214);
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 0; i < kRecords; ++i) {
        Record_s r;
        r.FolderID = kFolder;
        r.Type = "01";
        r.Status = "06";
        r.SubType = i % 7 == 0 ? 0 : 1;
        r.FaxID = i + 1;
        r.UserID = 7;
        r.PageNum = 1 + int(random() % 20);
        r.Title = QStringLiteral("Quarterly report %1").arg(i);
        r.SendNum = QStringLiteral("010-%1").arg(60000000 + i);
        r.TargetNum = "010-88886666|021-55557777";
        r.SendTime = QString::asprintf("2026-%02d-%02d %02d:%02d:%02d", 1 + int(random() % 12), 1 + int(random() % 28),
                                       int(random() % 24), int(random() % 60), int(random() % 60));
        r.RecTime = r.SendTime;
        r.StorePath = QStringLiteral("20261214093000--%1.tif").arg(i);
        r.CheckExp = QString::fromUtf8("U1→U2&U3");
        r.Remark = QString::fromUtf8("备注 remark");
        CDBFaxRec::AddFaxRec(r);
    }
    CClientDBManager::m_DB.CommitTrans();
}

// The list as the main window shows it, filled with a folder and painted.
void OpenFolder(int folderId)
{
    CFaxManager::FillList(g_view.get(), folderId, true);
    g_view->repaint();
}

void BM_OpenFolder(benchmark::State& state)
{
    OpenFolder(kEmptyFolder);
    malloc_trim(0);
    const double emptyRss = StatusMb("VmRSS:");
    const double emptyPeak = StatusMb("VmHWM:");
    for (auto _ : state)
        OpenFolder(kFolder);
    if (g_view->Model()->rowCount() != kRecords)
        state.SkipWithError("wrong number of rows");
    state.counters["peak_mb"] = StatusMb("VmHWM:") - emptyPeak;
    malloc_trim(0);
    state.counters["held_mb"] = StatusMb("VmRSS:") - emptyRss;
}
BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortByDate(benchmark::State& state)
{
    OpenFolder(kFolder);
    for (auto _ : state) {
        g_view->OnColumnClick(COL_SENDTIME);
        g_view->repaint();
    }
    if (g_view->Model()->rowCount() != kRecords)
        state.SkipWithError("wrong number of rows");
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->Iterations(6);

// A column whose texts are names made from the stored numbers.
void BM_SortBySender(benchmark::State& state)
{
    OpenFolder(kFolder);
    for (auto _ : state) {
        g_view->OnColumnClick(COL_SENDER);
        g_view->repaint();
    }
}
BENCHMARK(BM_SortBySender)->Unit(benchmark::kMillisecond)->Iterations(6);

// Selecting an unread fax, and every fax moved, recounts the unread faxes of its folder.
void BM_RecountFolder(benchmark::State& state)
{
    int unread = 0;
    for (auto _ : state)
        unread = CFaxManager::CountUnread(kFolder);
    if (unread != (kRecords + 6) / 7)
        state.SkipWithError("wrong count");
}
BENCHMARK(BM_RecountFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main window's menus, and the preview's toolbar every half second, ask each command in turn.
void BM_AskCommandsWithAllSelected(benchmark::State& state)
{
    OpenFolder(kFolder);
    g_view->selectAll();
    QList<int> ids = CFaxListCommands::CommandIds();
    ids << CToviFaxCView::ID_FILE_PRINT << CToviFaxCView::ID_FILE_SAVE_AS;
    int enabled = 0;
    for (auto _ : state) {
        enabled = 0;
        for (int id : ids)
            enabled += g_view->IsCommandEnabled(id) ? 1 : 0;
    }
    state.counters["commands"] = double(ids.size());
    if (enabled == 0)
        state.SkipWithError("no command enabled");
    g_view->clearSelection();
}
BENCHMARK(BM_AskCommandsWithAllSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    BenchClient client(argc, argv);
    if (!client.IsReady())
        return 1;
    Fill();
    BenchHost host;
    SetFaxFolderHost(&host);
    g_view = std::make_unique<CToviFaxCView>();
    g_view->resize(1000, 700);
    g_view->show();
    const int result = RunBenchmarks(argc, argv);
    g_view.reset();
    SetFaxFolderHost(nullptr);
    return result;
}
