// Sending from the compose window (offscreen platform, no server: the outbox waits for the
// connection): a merged fax of 20 fine pages in the fax list, shown in the preview; the click on
// Send checks the fax, stores its enciphered copy, records it in the waiting folder and closes the
// window. Each iteration opens a fresh window first (not timed).
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CFaxNewBar.h"
#include "CFaxNewFrame.h"
#include "CFaxPreviewFrame.h"
#include "CServer.h"
#include "CToolBarList.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "DialogBuilder.h"
#include "MsgBox.h"
#include "UiString.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPages = 20;

QImage FaxPage(int nPage)
{
    QImage page(1728, 2200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    QFont font;
    font.setPixelSize(36);
    dc.setFont(font);
    for (int nLine = 0; nLine < 45; ++nLine)
        dc.drawText(120, 140 + nLine * 45, QStringLiteral("第 %1 页 第 %2 行 发送的传真 0123456789").arg(nPage + 1).arg(nLine + 1));
    dc.end();
    return page.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, Qt::ThresholdDither);
}

bool WriteFax(const QString& path)
{
    std::vector<std::unique_ptr<CxImage>> pages;
    std::vector<CxImage*> pointers;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(std::make_unique<CxImage>());
        pages.back()->SetImage(FaxPage(i), 204, 196);
        pointers.push_back(pages.back().get());
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && CxImage::EncodeF(file, pointers.data(), kPages, IMAGE_FORMAT_TIF);
}

QString g_strFax;

void BM_SendMergedFax(benchmark::State& state)
{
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
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, 8);
        queued = int(records.size());
        state.ResumeTiming();
    }
    if (queued != int(state.iterations()))
        state.SkipWithError("not every fax was queued");
}
BENCHMARK(BM_SendMergedFax)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("TOVIFAX_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DialogBuilder::SetTextSource(LoadUiString);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDNO; });
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = "bench";
    user.SUserName = QStringLiteral("张三");
    user.FaxTel = QStringLiteral("88001");
    user.Permission = QStringLiteral("1|2|3|8|9|27");
    CServer::SetUserInfo(user, false);
    if (!CClientDBManager::ConnectDB(user.LoginID))
        return 1;
    QString sendDir = GetSendFilePath(user, true);
    CreateDirs(sendDir);
    g_strFax = home.filePath(QStringLiteral("fine.tif"));
    if (!WriteFax(g_strFax))
        return 3;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CClientDBManager::Disconnect();
    return 0;
}
