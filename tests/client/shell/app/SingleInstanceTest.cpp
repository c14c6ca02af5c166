#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString FreshKey()
{
    return QStringLiteral("ToviFaxC-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SingleInstanceTest, SecondProcessHandsItsCommandLineToTheFirstAndEnds)
{
    const QString key = FreshKey();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {key});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));

    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM),
                 {key, QStringLiteral("/F:/tmp/传真 一.tif"), QStringLiteral("/S:季度 报告"), QStringLiteral("/N:123")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 3);

    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(first.readAll()).trimmed(),
              QStringLiteral("received:/F:\"/tmp/传真 一.tif\" /S:\"季度 报告\" /N:123"));
}

TEST(SingleInstanceTest, ImageEditorsWordReachesTheFirstProcess)
{
    const QString key = FreshKey();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {key});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));
    QProcess editor;
    editor.start(QStringLiteral(PEER_PROGRAM), {key, QStringLiteral("--image-saved"), QStringLiteral("4294967301")});
    ASSERT_TRUE(editor.waitForFinished(10000));
    EXPECT_EQ(editor.exitCode(), 3);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.readAll().trimmed(), QByteArray("image-saved:4294967301"));
}

// What reaches the socket, byte for byte, and what a listener makes of other messages.
TEST(SingleInstanceTest, MessagesOnTheSocket)
{
    const QString key = FreshKey();
    CSingleInstance first(key);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QList<quint64> tokens;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    QObject::connect(&first, &CSingleInstance::ImageSaved, [&tokens](quint64 token) { tokens << token; });

    // Raw frames as another process writes them: message, count, bytes; the answer is the byte 1.
    struct Case {
        QByteArray frame;
        bool answered;
    };
    const Case cases[] = {
        {QByteArray::fromHex("4a000000" "04000000" "41004200"), true},                // "AB"
        {QByteArray::fromHex("5f080000" "08000000" "0500000001000000"), true},        // token 0x100000005
        {QByteArray::fromHex("5f080000" "08000000" "0000000000000000"), true},        // token 0
        {QByteArray::fromHex("5f080000" "04000000" "05000000"), false},               // short token
        {QByteArray::fromHex("4a000000" "03000000" "414243"), false},                 // odd UTF-16
        {QByteArray::fromHex("60080000" "00000000"), false},                          // unknown message
        {QByteArray::fromHex("4a000000" "01001000"), false},                          // over the limit
    };
    for (const Case& c : cases) {
        QLocalSocket peer;
        peer.connectToServer(CSingleInstance::SocketPath(key));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(c.frame);
        QElapsedTimer timer;
        timer.start();
        while (peer.bytesAvailable() == 0 && peer.state() == QLocalSocket::ConnectedState && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(peer.read(1) == "\1", c.answered) << c.frame.toHex().constData();
    }
    EXPECT_EQ(received, QStringList{QStringLiteral("AB")});
    EXPECT_EQ(tokens, (QList<quint64>{0x100000005ull, 0}));
}

TEST(SingleInstanceTest, SecondStartBeforeTheFirstListensHandsNothingOver)
{
    const QString key = FreshKey();
    CSingleInstance holder(key);
    ASSERT_TRUE(holder.TryAcquire());
    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM), {key, QStringLiteral("/F:x")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 4);
}

TEST(SingleInstanceTest, LockIsFreeAgainAfterRelease)
{
    const QString key = FreshKey();
    CSingleInstance one(key);
    CSingleInstance two(key);
    ASSERT_TRUE(one.TryAcquire());
    EXPECT_TRUE(one.TryAcquire()) << "taking a held lock again is harmless";
    EXPECT_FALSE(two.TryAcquire());
    one.Release();
    EXPECT_TRUE(two.TryAcquire());
}

TEST(SingleInstanceTest, LockOfADeadProcessIsTaken)
{
    const QString key = FreshKey();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {key});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    CSingleInstance next(key);
    EXPECT_TRUE(next.TryAcquire());
    EXPECT_TRUE(next.Listen()) << "the dead process's socket file is replaced";
}

TEST(SingleInstanceTest, CommandLineTextQuotesWhatHoldsBlanks)
{
    struct Case {
        QStringList args;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{QStringLiteral("/F:/tmp/a.tif"), QStringLiteral("/N:1")}, "/F:/tmp/a.tif /N:1"},
        {{QStringLiteral("/S:a b")}, "/S:\"a b\""},
        {{QStringLiteral("/home/u/my fax.tif"), QStringLiteral("x")}, "\"/home/u/my fax.tif\" x"},
        {{QString()}, "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineText(c.args), QString::fromUtf8(c.text)) << c.text;
}

TEST(SingleInstanceTest, DefaultKeyNamesUserAndDataFolder)
{
    const QString key = CSingleInstance::DefaultKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("ToviFaxC-"))) << key.toStdString();
    EXPECT_EQ(key, CSingleInstance::DefaultKey());
    qputenv("TOVIFAX_HOME", qgetenv("TOVIFAX_HOME") + "/other");
    EXPECT_NE(key, CSingleInstance::DefaultKey());
}

} // namespace
