// One 10 MB fax each way over loopback, cipher included:
// - upload: the stored, enciphered file is deciphered into a private copy, read into parts and
//   queued (COPFaxFile::SendFile with its 143 record), until the test fax server has received
//   every frame;
// - receive: the server pushes the header and 5,120 parts of 2,048 bytes, then the 142 record,
//   until the record is stored with its complete, enciphered file.
// Beside each, in the same iterations, the cryptography library's own filter pipeline deciphers
// (upload) or enciphers (receive) the same 10 MB: ratio is the transfer's time over that.
#include "BenchHome.h"
#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "COPFaxSend.h"
#include "CServer.h"
#include "CipherPipeline.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "RunBenchmarks.h"
#include "SideBySide.h"
#include "StoredCipher.h"
#include "TestFaxFiles.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "TestTagRecord.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t kFaxSize = 10 * 1024 * 1024;
constexpr size_t kPart = 2048;

TestFaxServer::Bytes Content()
{
    TestFaxServer::Bytes bytes(kFaxSize);
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

// The library connected to a fresh test server, a user's database open and the user online.
struct Session {
    TestFaxServer server;
    bool ok = false;

    Session()
    {
        if (!CClientDBManager::ConnectDB(QStringLiteral("bench")))
            return;
        UserInfo_s user;
        user.SUserID = 1;
        user.LoginID = QStringLiteral("bench");
        CServer::SetUserInfo(user, true);
        CServer::m_enumLogMode = LOGIN_ONLINE;
        CreateConnect(u"127.0.0.1", server.Port());
        ok = StartSendProc() != 0 && PumpUntil([] { return IsConnected() == 1; })
             && PumpUntil([this] { return server.IsClientConnected(); });
    }
    ~Session()
    {
        StopSendProc();
        CloseConnect();
        CClientDBManager::Disconnect();
    }
};

void BM_UploadTenMegabytes(benchmark::State& state)
{
    Session session;
    if (!session.ok) {
        state.SkipWithError("no connection to the test server");
        return;
    }
    const TestFaxServer::Bytes content = Content();
    const QString stored = GetSendFilePath(CServer::GetUserInfo(), true) + QStringLiteral("bench.tif");
    {
        QFile file(stored);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(content.data()), qint64(content.size()));
    }
    EncryptFile(stored, QStringLiteral("bench"));
    std::string text;
    {
        QFile file(stored);
        file.open(QIODevice::ReadOnly);
        text = file.readAll().toStdString();
    }
    Record_s record;
    record.RecID = 1;
    const size_t frames = 1 + 2 * (kFaxSize / kPart) + 1;
    SideBySide sides(state);
    for (auto _ : state) {
        session.server.ClearReceived();
        bool arrived = false;
        sides.Library([&] {
            unsigned char hash[17] = {};
            if (COPFaxFile::SendFile(stored, hash, 0) != COPFaxFile::SEND_QUEUED)
                return;
            COPFaxSend::SendFaxRec(record, hash);
            arrived = PumpUntil([&] { return session.server.FrameCount() >= frames; }, 60000);
        });
        if (!arrived) {
            state.SkipWithError("the upload did not arrive");
            break;
        }
        sides.Engine([&] { benchmark::DoNotOptimize(PipelineDecrypt("bench", text)); });
    }
    sides.Report();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFaxSize));
    QFile::remove(stored);
}

void BM_ReceiveTenMegabytes(benchmark::State& state)
{
    Session session;
    if (!session.ok) {
        state.SkipWithError("no connection to the test server");
        return;
    }
    const TestFaxServer::Bytes content = Content();
    const TestFaxServer::Bytes hash = TestFaxFiles::Md5(content);
    TestFaxServer::Bytes frames = TestFaxServer::EncodeFrame(132, TestFaxFiles::HeaderBody(hash, kFaxSize, "tif"));
    for (size_t offset = 0; offset < kFaxSize; offset += kPart) {
        const TestFaxServer::Bytes part(content.begin() + long(offset), content.begin() + long(offset + kPart));
        const TestFaxServer::Bytes frame = TestFaxServer::EncodeFrame(
            132, TestFaxFiles::PartBody(hash, offset + kPart == kFaxSize, uint32_t(offset), part));
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    TestFaxServer::Bytes record = hash;
    TestTagRecord().Int(3, 1).Text(4, "01").Text(24, "06").AppendTo(record);
    const TestFaxServer::Bytes recordFrame = TestFaxServer::EncodeFrame(142, record);
    frames.insert(frames.end(), recordFrame.begin(), recordFrame.end());

    const std::string plain(content.begin(), content.end());
    SideBySide sides(state);
    // Each iteration starts on an empty table, so that the completion check reads one row at most
    // and a record of an earlier iteration or repetition never counts as this one's.
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records);
    for (auto _ : state) {
        state.PauseTiming();
        for (const Record_s& old : records)
            CDBFaxRec::DelFaxRec(old.RecID);
        records.clear();
        state.ResumeTiming();
        bool arrived = false;
        sides.Library([&] {
            session.server.SendRaw(frames);
            arrived = PumpUntil([&] { return CDBFaxRec::GetFaxRecs(records) && !records.empty(); }, 60000);
        });
        if (!arrived) {
            state.SkipWithError("the fax was not stored");
            break;
        }
        sides.Engine([&] { benchmark::DoNotOptimize(PipelineEncrypt("bench", plain)); });
    }
    sides.Report();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFaxSize));
}

BENCHMARK(BM_UploadTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ReceiveTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
