// The download routine against a web server on this machine: what it takes, what it refuses, and
// that a refused or stopped download leaves no file.
#include "CHttpGet.h"

#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

QStringList g_qtMessages;

void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_qtMessages << message;
}

class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_qtMessages.clear();
        m_previousHandler = qInstallMessageHandler(&RecordQtMessage);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    QString Target() const { return m_dir.filePath(QStringLiteral("download")); }

    QTemporaryDir m_dir;
    QtMessageHandler m_previousHandler = nullptr;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

quint16 UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// What the server answers decides the result; only a whole answer within the limit is kept, and
// an answer announced as longer than the limit is not read at all. Qt has nothing to say about
// any of them.
TEST_F(HttpGetTest, OnlyAWholeSuccessfulAnswerWithinTheLimitIsKept)
{
    const QByteArray hundred(100, 'h');
    struct Case {
        const char* what;
        TestHttpServer::Route route;
        CHttpGet::Result result;
        qint64 bytesRead;
        int blocks; // progress reports, where it matters
    } cases[] = {
        {"whole", {200, "hello"}, CHttpGet::Result::Done, 5, -1},
        {"exactly the limit", {200, hundred}, CHttpGet::Result::Done, 100, -1},
        {"without a length", {200, "hello", false}, CHttpGet::Result::Done, 5, -1},
        {"not found", {404, "gone"}, CHttpGet::Result::Failed, 0, 0},
        {"server error", {500, "broken"}, CHttpGet::Result::Failed, 0, 0},
        {"announced past the limit", {200, hundred + "x"}, CHttpGet::Result::TooLarge, 0, 0},
        {"sent past the limit", {200, hundred + "x", false}, CHttpGet::Result::TooLarge, -1, -1},
    };
    for (const Case& c : cases) {
        TestHttpServer server(404, "none");
        server.SetRoute("/file", c.route);
        std::atomic<bool> abort{false};
        CHttpGet get(abort);
        CHttpGet::Progress progress;
        int blocks = 0;
        const CHttpGet::Result result =
            get.Download(progress, server.Url("/file"), Target(), 100, [&blocks](const CHttpGet::Progress&) { ++blocks; });
        EXPECT_EQ(result, c.result) << c.what;
        if (c.bytesRead >= 0) {
            EXPECT_EQ(progress.bytesRead, c.bytesRead) << c.what;
        }
        if (c.blocks >= 0) {
            EXPECT_EQ(blocks, c.blocks) << c.what;
        }
        if (result == CHttpGet::Result::Done)
            EXPECT_EQ(ReadAll(Target()), c.route.body) << c.what;
        else
            EXPECT_FALSE(QFile::exists(Target())) << c.what;
        // Asked once. An answer without a length ends with its connection: Qt's HTTP layer, when
        // it finds that connection closed before it read the answer (it happens under load),
        // asks once more by itself, on a new connection.
        const QList<QByteArray> paths = server.Paths();
        EXPECT_TRUE(paths == QList<QByteArray>{"/file"}
                    || (!c.route.sendLength && paths == QList<QByteArray>{"/file", "/file"}))
            << c.what << ": asked " << paths.size() << " times";
    }
    EXPECT_TRUE(g_qtMessages.isEmpty()) << g_qtMessages.join(QLatin1Char('\n')).toStdString();
}

// An answer announced as longer than the limit is refused at its head: not a byte of it is read,
// even while the server sends what fits (and would keep the download waiting for the rest).
TEST_F(HttpGetTest, AnAnswerAnnouncedPastTheLimitIsNotRead)
{
    TestHttpServer server(404, "none");
    TestHttpServer::Route announced{200, QByteArray(1000, 'a')};
    announced.stallAfter = 50;
    server.SetRoute("/file", announced);
    std::atomic<bool> abort{false};
    // Only a download that waits for the rest sees this: a sound one ends at the head, however
    // long the machine takes to deliver it.
    QTimer::singleShot(30000, [&abort] { abort = true; });
    CHttpGet get(abort);
    CHttpGet::Progress progress;
    int blocks = 0;
    EXPECT_EQ(get.Download(progress, server.Url("/file"), Target(), 100, [&blocks](const CHttpGet::Progress&) { ++blocks; }),
              CHttpGet::Result::TooLarge);
    EXPECT_EQ(progress.contentLength, 1000);
    EXPECT_EQ(progress.bytesRead, 0);
    EXPECT_EQ(blocks, 0);
    EXPECT_FALSE(QFile::exists(Target()));
}

// A download small enough to stay in the writer's buffer, refused by a full disk only at its last
// flush: it fails with the system's reason, and no cut file is left to pass for it.
TEST_F(HttpGetTest, ADownloadTheDiskRefusesAtItsLastFlushFailsAndSaysWhy)
{
    const QByteArray older(100, 'o');
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(older), older.size());
    file.close();
    TestHttpServer server(404, "none");
    server.SetRoute("/file", {200, QByteArray(3000, 'n')});
    std::atomic<bool> abort{false};
    CHttpGet get(abort);
    CHttpGet::Progress progress;
    CHttpGet::Result result = CHttpGet::Result::Done;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        result = get.Download(progress, server.Url("/file"), Target(), 10000);
    }
    EXPECT_EQ(result, CHttpGet::Result::Failed);
    EXPECT_EQ(progress.bytesRead, 3000);
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_EQ(get.GetLastError(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

// A download onto a full disk, at free-space levels around the writer's 16,384-byte buffer: the
// disk takes part of a block, or none, at a write or at the last flush. Each fails with the system's
// reason, and no file of the name is left.
TEST_F(HttpGetTest, ADownloadOntoAFullDiskFailsWithTheSystemsReasonWhereverTheDiskStops)
{
    FullDisk disk(m_dir.path(), 1024 * 1024);
    ASSERT_TRUE(disk.Mounted()) << qPrintable(disk.Error());
    QByteArray body(100000, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 31 + (i >> 9));
    TestHttpServer server(404, "none");
    server.SetRoute("/file", {200, body});
    std::atomic<bool> abort{false};
    CHttpGet get(abort);
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const qint64 room : {0, 100, 4096, 8192, 10000, 16384, 20000, 24576, 30000, 40960, 50000, 65536, 90000}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(disk.Fill());
        disk.Free(room);
        CHttpGet::Progress progress;
        EXPECT_EQ(get.Download(progress, server.Url("/file"), Target(), 1 << 20), CHttpGet::Result::Failed);
        EXPECT_EQ(get.GetLastError().toStdString(), noSpace.toStdString());
        EXPECT_FALSE(QFile::exists(Target()));
        disk.Free();
    }
}

// An answer with no success status is no file, and is not read past the limit either: a server
// that goes on sending (here: stops half way, so that a download reading to the end would wait
// for the rest) is given up at the limit.
TEST_F(HttpGetTest, AnErrorAnswerIsNotReadPastTheLimit)
{
    TestHttpServer server(404, "none");
    std::atomic<bool> abort{false};
    for (const bool sendLength : {true, false}) {
        TestHttpServer::Route endless{404, QByteArray(100000, 'e'), sendLength};
        endless.stallAfter = 500;
        server.SetRoute("/file", endless);
        abort = false;
        // Only a download that waits for the rest sees this.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&abort] { abort = true; });
        giveUp.start(5000);
        CHttpGet get(abort);
        CHttpGet::Progress progress;
        EXPECT_EQ(get.Download(progress, server.Url("/file"), Target(), 100), CHttpGet::Result::Failed) << sendLength;
        EXPECT_EQ(progress.bytesRead, 0);
        EXPECT_FALSE(QFile::exists(Target()));
    }
}

// No web address, no server or no file to write fails; a limit at the end of the range serves as
// any other.
TEST_F(HttpGetTest, AddressServerFileAndLimit)
{
    std::atomic<bool> abort{false};
    CHttpGet get(abort);
    CHttpGet::Progress progress;
    EXPECT_EQ(get.Download(progress, QStringLiteral("file:///etc/passwd"), Target(), 1 << 20), CHttpGet::Result::Failed);
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_EQ(get.Download(progress, QStringLiteral("http://127.0.0.1:%1/file").arg(UnusedPort()), Target(), 1 << 20),
              CHttpGet::Result::Failed);
    EXPECT_FALSE(QFile::exists(Target()));
    TestHttpServer server(200, "fine");
    EXPECT_EQ(get.Download(progress, server.Url("/file"), m_dir.filePath(QStringLiteral("no/such/folder/file")), 1 << 20),
              CHttpGet::Result::Failed);
    EXPECT_EQ(get.Download(progress, server.Url("/file"), Target(), std::numeric_limits<qint64>::max()), CHttpGet::Result::Done);
    EXPECT_EQ(ReadAll(Target()), QByteArray("fine"));
}

// The abort flag stops a download before it starts and while the server sends nothing.
TEST_F(HttpGetTest, TheAbortFlagStopsTheDownloadAndLeavesNoFile)
{
    TestHttpServer server(404, "none");
    TestHttpServer::Route stalling{200, QByteArray(1000, 's')};
    stalling.stallAfter = 10;
    server.SetRoute("/stalls", stalling);
    server.SetRoute("/file", {200, "fine"});
    std::atomic<bool> abort{true};
    CHttpGet get(abort);
    CHttpGet::Progress progress;
    EXPECT_EQ(get.Download(progress, server.Url("/file"), Target(), 1 << 20), CHttpGet::Result::Aborted);
    EXPECT_FALSE(QFile::exists(Target()));

    abort = false;
    QTimer::singleShot(300, [&abort] { abort = true; });
    EXPECT_EQ(get.Download(progress, server.Url("/stalls"), Target(), 1 << 20), CHttpGet::Result::Aborted);
    EXPECT_EQ(progress.bytesRead, 10);
    EXPECT_FALSE(QFile::exists(Target()));
}
