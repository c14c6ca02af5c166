// Arbitrary bytes as everything one client sends the demo fax server: written to a real
// connection on 127.0.0.1, cut into frames by the server's listener (DemoListener) and handled by
// its office (DemoFaxOffice), until the server has read the whole stream and seen the client go
// (or closed a stream that holds no frame). The server lasts for the run and keeps what earlier
// clients left (faxes, their flows, messages waiting for users), except after an input that
// changed a password: the next input meets a fresh office, so that the users the later inputs
// log on as keep their own passwords. The server answers nothing but
// log-on replies (130) until a log-on succeeds, every answer goes to the connection that asked,
// and none is larger than a client takes. The pages the server makes and counts pass through
// temporary files: the run's temporary folder holds nothing once an input is handled. Any read
// outside a buffer, any leak, crash or difference is a finding.
#include "DemoFaxOffice.h"
#include "DemoListener.h"
#include "FuzzCheck.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <utility>

namespace {

// What a client accepts as one body.
constexpr size_t kMaxBody = 2000000;

QString g_strFolder;
DemoListener* g_pListener = nullptr;
DemoFaxOffice* g_pOffice = nullptr;
// The input being handled: its connection (0 until its first frame), whether a log-on on it
// succeeded, whether the server saw it go, and the loop waiting for that.
int g_nConnection = 0;
bool g_bLoggedOn = false;
bool g_bPasswordChanged = false;
bool g_bDropped = false;
QEventLoop* g_pLoop = nullptr;

bool OnReply(int connection, uint8_t opcode, const DemoListener::Bytes& body)
{
    check(connection == g_nConnection && body.size() <= kMaxBody);
    // A log-on reply: the version the server requires, then the result, 0 for success.
    if (opcode == 130)
        g_bLoggedOn = g_bLoggedOn || (body.size() > 4 && body[4] == 0);
    else
        check(g_bLoggedOn);
    // A password change confirmed.
    if (opcode == 134 && !body.empty() && body[0] == 0)
        g_bPasswordChanged = true;
    return g_pListener->Send(connection, opcode, body);
}

} // namespace

// The system's font configuration library keeps a cache of its own that it never frees; it is
// made once, while the server's pages are first drawn, and is no finding of the code fuzzed here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The seal and cover pictures are drawn with fonts, which need a GUI application. It is never
    // destroyed, nor what stands on it: Qt's font engines, freed at its end, are partly lost,
    // and the leak check at the run's end would take that for a finding of the last input.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    // The temporary folder from here on: the application's own start-up files are made above.
    static QTemporaryDir folder;
    g_strFolder = folder.path();
    qputenv("TMPDIR", QFile::encodeName(g_strFolder));
    // One server for the run, as it serves one client after another: making its office draws
    // every page it hands out, which would take most of each input's time.
    g_pListener = new DemoListener(
        [](int connection, uint8_t opcode, const DemoListener::Bytes& body) {
            g_nConnection = connection;
            g_pOffice->OnFrame(connection, opcode, body);
        },
        [](int connection) {
            g_pOffice->OnDrop(connection);
            g_bDropped = true;
            if (g_pLoop)
                g_pLoop->quit();
        },
        [](int connection) { g_pOffice->OnWritten(connection); });
    check(g_pListener->Listen());
    g_pOffice = new DemoFaxOffice(OnReply, [](const std::string&) {}, std::chrono::milliseconds(0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_nConnection = 0;
    g_bLoggedOn = false;
    g_bDropped = false;
    if (std::exchange(g_bPasswordChanged, false)) {
        delete g_pOffice;
        g_pOffice = new DemoFaxOffice(OnReply, [](const std::string&) {}, std::chrono::milliseconds(0));
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, g_pListener->Port());
    check(client.waitForConnected());
    check(client.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    client.disconnectFromHost();
    QEventLoop loop;
    g_pLoop = &loop;
    if (!g_bDropped)
        loop.exec();
    g_pLoop = nullptr;
    check(QDir(g_strFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    return 0;
}
