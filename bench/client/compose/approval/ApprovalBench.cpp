// The approval window on the offscreen platform, over a stored (enciphered) fax of 20 fine pages of
// text waiting in the approval folder for the user's seal, connected to the test fax server on
// loopback, which lets every pre-check pass. Each is timed beside a baseline doing in the same
// iterations the plain file work the window cannot do without (engine_ms, ratio = ours / baseline):
// - stamping the user's seal (taken out of its seal file, as the chooser hands it over after the
//   password) once on each page, going to each page by its number, then Submit until the window has closed
//   and the server has the decision: beside deciphering the stored fax, reading its 20 pages,
//   writing them once and enciphering the result;
// - opening the approval window until it and its first page are painted: beside deciphering the
//   stored fax and reading its first page;
// - opening the seal chooser on 50 seals until it is painted with their pictures: beside reading
//   the 50 seal files (deciphered) and decoding their pictures.
#include "BenchClient.h"
#include "BenchFax.h"
#include "CBadgeFile.h"
#include "CDBBadge.h"
#include "CDBFaxRec.h"
#include "CDlgSelSeal.h"
#include "CFaxExpBar.h"
#include "CFaxExpFrame.h"
#include "CFaxPreview.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "DialogBuilder.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "PreviewDialogs.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"
#include "StoredCipher.h"
#include "SystemFolders.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "UiString.h"
#include "WndMessages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 20;
constexpr int kSeals = 50;
constexpr int kUserID = 7;
constexpr int kStampedSeal = 1;
const QString kLoginID = QStringLiteral("bench");
const QString kPassword = QStringLiteral("abc");

struct Context
{
    QString strFax;        // the stored fax as it arrived, copied into place before each approval
    QString strStore;      // where the approval's record keeps it
    std::unique_ptr<TestFaxServer> server;
    int nBoxes = 0;        // message boxes shown: none is expected
};

Context& TheContext()
{
    static Context context;
    return context;
}

// A round seal of 240 x 240 pixels, red on white, with its number, as a PNG.
QByteArray SealPicture(int nSeal)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(QPen(Qt::red, 12));
    dc.drawEllipse(12, 12, 216, 216);
    QFont font;
    font.setPixelSize(48);
    dc.setFont(font);
    dc.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("印%1").arg(nSeal));
    dc.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QString SealFile(int nSeal)
{
    return GetUserBadgesDir(CServer::GetUserInfo()) + QStringLiteral("seal%1.ksb").arg(nSeal);
}

// The user's seals 1 to 50, as the seal file generator writes them, and their rows.
bool WriteSeals()
{
    if (!QDir().mkpath(GetUserBadgesDir(CServer::GetUserInfo())))
        return false;
    const QByteArray digest = MD5String(kPassword).toLatin1();
    for (int i = 1; i <= kSeals; ++i) {
        QByteArray picture = SealPicture(i);
        BadgeFile_s seal;
        seal.PwdLen = int(digest.size());
        std::copy_n(digest.constData(), digest.size(), seal.Password);
        seal.DataLen = int(picture.size());
        seal.Data = reinterpret_cast<unsigned char*>(picture.data());
        if (!CBadgeFile().WriteFile(SealFile(i), seal))
            return false;
        BadgeList_s row;
        row.BadgeID = i;
        row.BadgeName = QStringLiteral("印章%1").arg(i);
        row.Path = QStringLiteral("seal%1.ksb").arg(i);
        if (!CDBBadge::AddBadge(row))
            return false;
    }
    return true;
}

// A fax waiting for the user's seal 1 in its first seal step, its stored file fresh.
Record_s WaitingRecord(int nFaxID)
{
    Context& context = TheContext();
    QFile::remove(context.strStore);
    QFile::copy(context.strFax, context.strStore);
    Record_s rec;
    rec.FolderID = SystemFolder::PendingApproval;
    rec.FaxID = nFaxID;
    rec.Type = QStringLiteral("01");
    rec.Title = QStringLiteral("采购合同");
    rec.SendNum = QStringLiteral("88002");
    rec.TargetNum = QStringLiteral("010-60000001");
    rec.StepNum = -1;
    rec.BadgeExp = QStringLiteral("U%1B%2").arg(kUserID).arg(kStampedSeal);
    rec.BadgeStepNum = 0;
    rec.StorePath = context.strStore;
    rec.PageNum = kPages;
    rec.SendTime = QStringLiteral("2026-12-15 09:30:00");
    rec.RecID = CDBFaxRec::AddFaxRec(rec);
    return rec;
}

void CloseFrame(CFaxExpFrame* frame)
{
    QPointer<CFaxExpFrame> alive(frame);
    frame->close();
    PumpUntil([&] { return alive.isNull(); });
}

size_t Decisions()
{
    const std::vector<uint8_t> ops = TheContext().server->Opcodes();
    return size_t(std::count(ops.begin(), ops.end(), 147));
}

// Reads every page of a TIFF; the number read.
int ReadPages(const QString& path, std::vector<std::unique_ptr<CxImage>>& pages)
{
    pages.clear();
    return CxImage::LoadFrames(path, IMAGE_FORMAT_TIF, pages) ? int(pages.size()) : 0;
}

// One seal stamped on each page, in page order.
bool OnEachPage(const CFaxPreview::SealBadgeList& seals)
{
    if (seals.size() != size_t(kPages))
        return false;
    for (size_t i = 0; i < seals.size(); ++i)
        if (seals[i]->Page != int(i))
            return false;
    return true;
}

void BM_StampEachPageAndCommit(benchmark::State& state)
{
    Context& context = TheContext();
    const QString plain = QDir(GetPrivateTempDir()).filePath(QStringLiteral("baseline-plain.tif"));
    const QString once = QDir(GetPrivateTempDir()).filePath(QStringLiteral("baseline-once.tif"));
    SideBySide sides(state);
    int nFaxID = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const Record_s rec = WaitingRecord(++nFaxID);
        CFaxExpFrame* frame = OpenFaxExpFrame(rec);
        frame->repaint();
        const size_t before = Decisions();
        QPointer<CFaxExpFrame> alive(frame);
        state.ResumeTiming();
        bool bDone = false;
        sides.Library([&] {
            CFaxPreview* preview = frame->GetPreview();
            const QPoint at(preview->viewport()->width() / 2, preview->viewport()->height() / 3);
            for (int nPage = 0; nPage < kPages; ++nPage) {
                // Each stamp shows the first page again: the user types the next page's number.
                preview->OnGotoPage(QString::number(nPage + 1));
                frame->OnCommand(CFaxExpBar::ID_SELECT_SEAL);
                QTest::mouseMove(preview->viewport(), at);
                QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, at);
                preview->viewport()->repaint();
            }
            bDone = OnEachPage(frame->FaxExpBar()->m_arrSeals)
                    && frame->OnCommand(CFaxExpBar::ID_SUBMIT)
                    && PumpUntil([&] { return alive.isNull() && Decisions() > before; }, 30000);
        });
        if (!bDone || context.nBoxes > 0) {
            state.SkipWithError("the stamped fax was not committed");
            if (alive)
                CloseFrame(alive);
            break;
        }
        sides.Engine([&] {
            std::vector<std::unique_ptr<CxImage>> pages;
            std::vector<CxImage*> pointers;
            if (!DecryptFileTo(context.strFax, plain, kLoginID) || ReadPages(plain, pages) != kPages)
                state.SkipWithError("the baseline does not read the fax");
            for (auto& page : pages)
                pointers.push_back(page.get());
            if (!BenchFax::Write(once, pointers) || !EncryptFile(once, kLoginID))
                state.SkipWithError("the baseline does not write the fax");
        });
    }
    sides.Report();
    // What was committed: the stored file is the stamped copy, enciphered, all its pages there.
    std::vector<std::unique_ptr<CxImage>> pages;
    if (state.iterations() > 0
        && (!DecryptFileTo(context.strStore, plain, kLoginID) || ReadPages(plain, pages) != kPages))
        state.SkipWithError("the committed fax does not read");
    QFile::remove(plain);
    QFile::remove(once);
}
BENCHMARK(BM_StampEachPageAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenApprovalWindow(benchmark::State& state)
{
    Context& context = TheContext();
    const Record_s rec = WaitingRecord(2000);
    const QString plain = QDir(GetPrivateTempDir()).filePath(QStringLiteral("baseline-plain.tif"));
    SideBySide sides(state);
    for (auto _ : state) {
        CFaxExpFrame* frame = nullptr;
        sides.Library([&] {
            frame = OpenFaxExpFrame(rec);
            frame->repaint();
        });
        const bool bShown = frame->GetPreview()->m_nPageCount == kPages;
        sides.Engine([&] {
            CxImage first;
            if (!DecryptFileTo(context.strStore, plain, kLoginID) || !first.Load(plain, IMAGE_FORMAT_TIF))
                state.SkipWithError("the baseline does not read the first page");
        });
        state.PauseTiming();
        CloseFrame(frame);
        state.ResumeTiming();
        if (!bShown) {
            state.SkipWithError("the window does not show the fax");
            break;
        }
    }
    sides.Report();
    QFile::remove(plain);
}
BENCHMARK(BM_OpenApprovalWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenSealChooserOn50Seals(benchmark::State& state)
{
    QStringList ids;
    for (int i = 1; i <= kSeals; ++i)
        ids << QString::number(i);
    SideBySide sides(state);
    for (auto _ : state) {
        int nShown = 0;
        sides.Library([&] {
            CDlgSelSeal dialog(ids);
            dialog.show();
            dialog.repaint();
            nShown = dialog.SealList()->count();
        });
        if (nShown != kSeals) {
            state.SkipWithError("the chooser does not list the 50 seals");
            break;
        }
        sides.Engine([&] {
            for (int i = 1; i <= kSeals; ++i) {
                BadgeFile_s seal;
                QImage picture;
                if (!CBadgeFile().ReadFile(SealFile(i), seal))
                    state.SkipWithError("the baseline does not read a seal file");
                const std::unique_ptr<unsigned char[]> data(seal.Data);
                if (!data || !picture.loadFromData(data.get(), seal.DataLen))
                    state.SkipWithError("the baseline does not decode a seal picture");
            }
        });
    }
    sides.Report();
}
BENCHMARK(BM_OpenSealChooserOn50Seals)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    UserInfo_s user;
    user.SUserID = kUserID;
    user.LoginID = kLoginID;
    user.SUserName = QStringLiteral("张三");
    user.FaxTel = QStringLiteral("88001");
    QStringList own;
    for (int i = 1; i <= kSeals; ++i)
        own << QString::number(i);
    user.BadgeList = own.join(QLatin1Char('|'));
    BenchClient client(argc, argv, user);
    if (!client.IsReady() || !WriteSeals())
        return 1;
    DialogBuilder::SetTextSource(LoadUiString);
    Context& context = TheContext();
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int type) {
        ++TheContext().nBoxes;
        return MsgBox::defaultAnswer(type);
    });
    // The settings are read once, and the language chosen (which is said in a box) before the
    // first window opens.
    GetPreferences();
    context.nBoxes = 0;
    context.strFax = client.FilePath(QStringLiteral("arrived.tif"));
    context.strStore = client.FilePath(QStringLiteral("20261215093000--1.tif"));
    const BenchFax fax(QStringLiteral("第 %1 页 第 %2 行 待签章的传真 0123456789 ABCDEFGHIJ"));
    if (!fax.WriteStored(context.strFax, kPages, kLoginID))
        return 3;
    // The chooser's part after OK: the seal with its file, as the password proved it.
    GetPreviewDialogs().chooseSeal = [](QWidget*, const QStringList&, BadgeList_s& chosen) {
        chosen.BadgeID = kStampedSeal;
        chosen.BadgeName = QStringLiteral("印章%1").arg(kStampedSeal);
        chosen.Path = QStringLiteral("seal%1.ksb").arg(kStampedSeal);
        return true;
    };

    // The server lets every pre-check pass; the main window hands its replies to the panes.
    context.server = std::make_unique<TestFaxServer>();
    context.server->SetFrameHook([](TestFaxServer& server, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 175)
            server.SendFrame(175, TestFaxServer::Bytes{0});
    });
    if (InitLinkwork() != 1)
        return 4;
    const WndHandle mainFrame = RegisterMsgTarget(nullptr, [](unsigned int msg, WParam w, LParam l) -> LResult {
        if (msg == WM_LW_AUDITERROR)
            ForwardAuditCheckReply(reinterpret_cast<const Packet*>(w), WndHandle(l));
        return 0;
    });
    SetMainWnd(mainFrame);
    StartSendProc();
    CreateConnect(u"127.0.0.1", context.server->Port());
    const bool bConnected = PumpUntil([&] { return IsConnected() != 0 && context.server->IsClientConnected(); });
    const int result = bConnected ? RunBenchmarks(argc, argv) : 5;
    StopSendProc();
    CloseConnect();
    SetMainWnd(0);
    UnregisterMsgTarget(mainFrame);
    UnInitLinkwork();
    context.server.reset();
    GetPreviewDialogs().chooseSeal = nullptr;
    return result;
}
