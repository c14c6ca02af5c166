// Sending from the compose window (offscreen platform, no server: the outbox waits for the
// connection): a merged fax of 20 fine pages in the fax list, shown in the preview; the click on
// Send checks the fax, stores its enciphered copy, records it in the waiting folder and closes the
// window. Each iteration opens a fresh window first (not timed).
#include "BenchClient.h"
#include "BenchFax.h"
#include "CDBFaxRec.h"
#include "CFaxNewBar.h"
#include "CFaxNewFrame.h"
#include "CFaxPreviewFrame.h"
#include "CServer.h"
#include "CToolBarList.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "MsgBox.h"
#include "RunBenchmarks.h"
#include "UiString.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPages = 20;

QString g_strFax;

void BM_SendMergedFax(benchmark::State& state)
{
    // Counted against what the folder held before this repetition's first iteration.
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records, 8);
    const int before = int(records.size());
    int queued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_bComposePreview = true;
        CFaxNewFrame* frame = CreateFaxNewFrame();
        CFaxNewBar* bar = frame->FaxNewBar();
        // The merged file lies in the send folder, as the merge leaves it.
        const QString merged = GetSendFilePath(CServer::GetUserInfo(), true) + GetTimeFileName() + QStringLiteral(".tif");
        CopyFileData(merged, g_strFax);
        bar->FaxList()->AddItem(merged);
        bar->FaxList()->SelectItem(0);
        bar->OnPreviewFile();
        static_cast<QLineEdit*>(DialogBuilder::Item(bar, CFaxNewBar::IDC_SUBJECT))->setText(QStringLiteral("报价"));
        frame->FaxNewBar()->findChild<QWidget*>(QString::number(CFaxNewBar::IDC_RECIPIENTS))
            ->setProperty("text", QStringLiteral("88001;"));
        auto* send = static_cast<QPushButton*>(DialogBuilder::Item(bar, CFaxNewBar::ID_SEND));
        state.ResumeTiming();
        send->click();
        while (!g_FaxNewFrames.empty())
            QApplication::processEvents();
        state.PauseTiming();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CDBFaxRec::GetFaxRecs(records, 8);
        queued = int(records.size()) - before;
        state.ResumeTiming();
    }
    if (queued != int(state.iterations()))
        state.SkipWithError("not every fax was queued");
}
BENCHMARK(BM_SendMergedFax)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = "bench";
    user.SUserName = QStringLiteral("张三");
    user.FaxTel = QStringLiteral("88001");
    user.Permission = QStringLiteral("1|2|3|8|9|27");
    BenchClient client(argc, argv, user);
    if (!client.IsReady())
        return 1;
    DialogBuilder::SetTextSource(LoadUiString);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDNO; });
    QString sendDir = GetSendFilePath(user, true);
    CreateDirs(sendDir);
    g_strFax = client.FilePath(QStringLiteral("fine.tif"));
    if (!BenchFax(QStringLiteral("第 %1 页 第 %2 行 发送的传真 0123456789")).Write(g_strFax, kPages))
        return 3;
    return RunBenchmarks(argc, argv);
}
