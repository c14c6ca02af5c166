#include "CSingleInstance.h"
#include "TestFileLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString FreshKey()
{
    return QStringLiteral("ToviFaxC-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// What the listener of key in this process answers to a frame written raw, as another process
// writes it (its event loop served meanwhile); empty when it closed without an answer.
QByteArray AnswerTo(const QString& key, const QByteArray& frame)
{
    QLocalSocket peer;
    peer.connectToServer(CSingleInstance::SocketPath(key));
    if (!peer.waitForConnected(5000))
        return "<not connected>";
    peer.write(frame);
    QElapsedTimer timer;
    timer.start();
    while (peer.bytesAvailable() == 0 && peer.state() == QLocalSocket::ConnectedState && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return peer.read(1);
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

// The first process works in one folder, a later start is made in another: the files the later
// one names reach the first as absolute paths in the later one's folder.
TEST(SingleInstanceTest, RelativeNamesReachTheFirstAsPathsInTheFolderOfTheStartThatNamedThem)
{
    QTemporaryDir firstDir;
    QTemporaryDir laterDir;
    ASSERT_TRUE(QDir(laterDir.path()).mkdir(QStringLiteral("docs")));
    // As the later start's working folder reads: links resolved.
    const QString docs = QFileInfo(QDir(laterDir.path()).filePath(QStringLiteral("docs"))).canonicalFilePath();
    struct Case {
        QStringList arguments;
        QString received;
    };
    const Case cases[] = {
        {{QStringLiteral("/F:test.pdf"), QStringLiteral("/S:季度 报告"), QStringLiteral("/N:123")},
         QStringLiteral("/F:%1/test.pdf /S:\"季度 报告\" /N:123").arg(docs)},
        {{QStringLiteral("a.tif"), QStringLiteral("../b.tif")}, QStringLiteral("%1/a.tif %1/../b.tif").arg(docs)},
    };
    for (const Case& c : cases) {
        const QString key = FreshKey();
        QProcess first;
        first.setWorkingDirectory(firstDir.path());
        first.start(QStringLiteral(PEER_PROGRAM), {key});
        ASSERT_TRUE(first.waitForReadyRead(10000));
        EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));

        QProcess later;
        later.setWorkingDirectory(docs);
        later.start(QStringLiteral(PEER_PROGRAM), QStringList{key} + c.arguments);
        ASSERT_TRUE(later.waitForFinished(10000));
        EXPECT_EQ(later.exitCode(), 3);
        ASSERT_TRUE(first.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(first.readAll()).trimmed(), QStringLiteral("received:") + c.received);
    }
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
    for (const Case& c : cases)
        EXPECT_EQ(AnswerTo(key, c.frame) == "\1", c.answered) << c.frame.toHex().constData();
    EXPECT_EQ(received, QStringList{QStringLiteral("AB")});
    EXPECT_EQ(tokens, (QList<quint64>{0x100000005ull, 0}));

    // A message may arrive in pieces, and a peer may go away halfway; neither disturbs the next.
    const auto pump = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    {
        QLocalSocket gone;
        gone.connectToServer(CSingleInstance::SocketPath(key));
        ASSERT_TRUE(gone.waitForConnected(5000));
        gone.write(QByteArray::fromHex("4a000000" "0400"));
        ASSERT_TRUE(gone.waitForBytesWritten(5000));
        pump(50);
    }
    pump(50);
    received.clear();
    QLocalSocket peer;
    peer.connectToServer(CSingleInstance::SocketPath(key));
    ASSERT_TRUE(peer.waitForConnected(5000));
    const QByteArray frame = QByteArray::fromHex("4a000000" "04000000" "41004200");
    for (int at = 0; at < frame.size(); at += 3) {
        peer.write(frame.mid(at, 3));
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
        pump(30);
        EXPECT_EQ(received.isEmpty(), at + 3 < frame.size()) << "handled only once whole";
    }
    QElapsedTimer timer;
    timer.start();
    while (peer.bytesAvailable() == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(peer.read(1), QByteArray("\1"));
    EXPECT_EQ(received, QStringList{QStringLiteral("AB")});
}

// While the first holds command lines back, each is answered the byte 3 at once and handed on
// only at Resume, in the order they came; a fax saved meanwhile is told at once. Held back when
// the first begins to end, a command line is answered the byte 2 and never handed on.
TEST(SingleInstanceTest, CommandLinesHeldBackWaitForResumeOrTheEnd)
{
    const QString key = FreshKey();
    CSingleInstance first(key);
    ASSERT_TRUE(first.TryAcquire());
    first.Hold();
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QList<quint64> tokens;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    QObject::connect(&first, &CSingleInstance::ImageSaved, [&tokens](quint64 token) { tokens << token; });
    const auto send = [&key](QLocalSocket& peer, const QByteArray& frame) {
        peer.connectToServer(CSingleInstance::SocketPath(key));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(frame);
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
    };
    const auto answer = [](QLocalSocket& peer) {
        QElapsedTimer timer;
        timer.start();
        while (peer.bytesAvailable() == 0 && peer.state() == QLocalSocket::ConnectedState && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return peer.read(1);
    };
    QLocalSocket one;
    QLocalSocket two;
    send(one, QByteArray::fromHex("4a000000" "02000000" "4100"));   // "A"
    EXPECT_EQ(answer(one), QByteArray("\3"));
    send(two, QByteArray::fromHex("4a000000" "02000000" "4200"));   // "B"
    EXPECT_EQ(answer(two), QByteArray("\3"));
    EXPECT_EQ(AnswerTo(key, QByteArray::fromHex("5f080000" "08000000" "0700000000000000")), QByteArray("\1"));
    EXPECT_EQ(tokens, QList<quint64>{7});
    EXPECT_TRUE(received.isEmpty());

    first.Resume();
    EXPECT_EQ(received, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(answer(one), QByteArray("\1"));
    EXPECT_EQ(answer(two), QByteArray("\1"));
    EXPECT_EQ(AnswerTo(key, QByteArray::fromHex("4a000000" "02000000" "4300")), QByteArray("\1")) << "taken at once";
    EXPECT_EQ(received.size(), 3);

    first.Hold();
    QLocalSocket three;
    send(three, QByteArray::fromHex("4a000000" "02000000" "4400"));
    EXPECT_EQ(answer(three), QByteArray("\3"));
    first.SetEnding();
    EXPECT_EQ(answer(three), QByteArray("\2"));
    first.Resume();
    EXPECT_EQ(received.size(), 3) << "an ending first hands nothing on";
}

// A later start held back waits for the outcome without limit; when the first goes instead
// (killed, without a word), it waits for the lock and runs as the first.
TEST(SingleInstanceTest, AHeldStartWhoseFirstGoesRunsAsTheFirst)
{
    const QString key = FreshKey();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {QStringLiteral("--hold"), key});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));
    QProcess later;
    later.start(QStringLiteral(PEER_PROGRAM), {key, QStringLiteral("/F:/tmp/y.tif")});
    ASSERT_TRUE(later.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    while (!WaitsOnLocalSocket(later.processId()) && later.state() == QProcess::Running && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(later.state(), QProcess::Running) << "held, the later start waits";
    first.kill();
    first.waitForFinished();
    ASSERT_TRUE(later.canReadLine() || later.waitForReadyRead(10000))
        << later.state() << " " << later.exitCode() << later.readAllStandardError().constData();
    EXPECT_EQ(later.readLine().trimmed(), QByteArray("first")) << "the later start runs as the first";
    later.kill();
    later.waitForFinished();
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

// A first process that has begun to end takes nothing over: it answers that it ends, and the later
// start waits for its lock and then runs as the first, its own command line still its own.
TEST(SingleInstanceTest, ALaterStartWaitsForAnEndingFirstAndThenRunsAsTheFirst)
{
    const QString key = FreshKey();
    CSingleInstance first(key);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    first.SetEnding();

    // On the socket: the byte 2, and nothing handled.
    EXPECT_EQ(AnswerTo(key, QByteArray::fromHex("4a000000" "04000000" "41004200")), QByteArray("\2"));

    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM), {key, QStringLiteral("/F:x")});
    ASSERT_TRUE(second.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    while (!WaitsForFileLock(second.processId()) && second.state() == QProcess::Running && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(WaitsForFileLock(second.processId())) << "the later start waits for the lock";
    EXPECT_TRUE(received.isEmpty()) << "an ending first handles nothing";

    first.Release();
    ASSERT_TRUE(second.waitForReadyRead(10000));
    EXPECT_EQ(second.readLine().trimmed(), QByteArray("first"));
    EXPECT_EQ(CSingleInstance::ForwardCommandLine(key, QStringLiteral("next")), CSingleInstance::Handover::Handled);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAll().trimmed(), QByteArray("received:next"));
}

// A start whose message waits in the socket when the first gives its lock up is told that the
// first ends, not left to take the closed socket for nobody.
TEST(SingleInstanceTest, AStartWaitingForAnAnswerWhenTheFirstEndsIsToldSo)
{
    const QString key = FreshKey();
    CSingleInstance first(key);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QLocalSocket waiting;
    waiting.connectToServer(CSingleInstance::SocketPath(key));
    ASSERT_TRUE(waiting.waitForConnected(5000));
    waiting.write(QByteArray::fromHex("4a000000" "02000000" "4100"));
    ASSERT_TRUE(waiting.waitForBytesWritten(5000));
    // No event of the first was served: the connection was never accepted.
    first.Release();
    ASSERT_TRUE(waiting.bytesAvailable() > 0 || waiting.waitForReadyRead(5000));
    EXPECT_EQ(waiting.read(1), QByteArray("\2"));
}

TEST(SingleInstanceTest, LockIsFreeAgainAfterRelease)
{
    const QString key = FreshKey();
    CSingleInstance one(key);
    CSingleInstance two(key);
    ASSERT_TRUE(one.TryAcquire());
    EXPECT_TRUE(one.TryAcquire()) << "taking a held lock again is harmless";
    EXPECT_FALSE(two.TryAcquire());
    QString lockFile = CSingleInstance::SocketPath(key);
    lockFile.replace(QStringLiteral(".sock"), QStringLiteral(".lock"));
    EXPECT_TRUE(QFile::exists(lockFile));
    one.Release();
    EXPECT_FALSE(QFile::exists(lockFile)) << "a holder that ends in order leaves no file behind";
    EXPECT_TRUE(two.TryAcquire());
    EXPECT_TRUE(QFile::exists(lockFile));
}

// Processes that take and give up the lock over and over, as starts and ends of the client do:
// never two hold it at once, also when one takes the lock on the file that the holder before it
// was just removing.
TEST(SingleInstanceTest, NeverTwoHoldersAmongProcessesTakingAndGivingUpTheLock)
{
    const QString key = FreshKey();
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("holder"));
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < 6; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(PEER_PROGRAM), {QStringLiteral("--churn"), key, QStringLiteral("3000"), marker});
    }
    int held = 0;
    for (const auto& peer : peers) {
        ASSERT_TRUE(peer->waitForFinished(60000));
        const QByteArray said = peer->readAllStandardOutput().trimmed();
        EXPECT_EQ(peer->exitCode(), 0) << said.constData();
        if (said.startsWith("held:"))
            held += said.mid(5).toInt();
    }
    EXPECT_GT(held, 0);
    CSingleInstance after(key);
    EXPECT_TRUE(after.TryAcquire()) << "the last holder gave the lock up";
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

// The lock and the socket lie only in a folder that no other local user can enter or take first.
TEST(SingleInstanceTest, WithoutAPrivateRuntimeFolderAFolderOfTheUsersOwnIsUsed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString cache = root.filePath(QStringLiteral("cache"));
    const QString fallback = cache + QStringLiteral("/ToviFaxC-runtime");
    const QString privateDir = root.filePath(QStringLiteral("run-private"));
    const QString openDir = root.filePath(QStringLiteral("run-open"));
    const QString file = root.filePath(QStringLiteral("run-file"));
    const QString link = root.filePath(QStringLiteral("run-link"));
    ASSERT_TRUE(QDir().mkpath(privateDir) && QDir().mkpath(openDir));
    ASSERT_TRUE(QFile::setPermissions(privateDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(openDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(privateDir, link));
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    struct Row {
        const char* name;
        QString runtime;  // empty: not set
        QString expected; // the folder of lock and socket
    };
    const Row rows[] = {
        {"private runtime folder", privateDir, privateDir},
        {"not set", QString(), fallback},
        {"open to others", openDir, fallback},
        {"a file", file, fallback},
        {"a link", link, fallback},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", row.runtime.toUtf8());
        // Short, as the client's own key: a socket's whole path has room for 107 bytes only.
        const QString key = FreshKey().right(8);
        const QFileInfo socket(CSingleInstance::SocketPath(key));
        EXPECT_EQ(socket.absolutePath(), row.expected);
        EXPECT_NE(socket.absolutePath(), QDir::tempPath());
        const QFileInfo folder(row.expected);
        EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
        CSingleInstance first(key);
        ASSERT_TRUE(first.TryAcquire());
        ASSERT_TRUE(first.Listen());
        EXPECT_TRUE(QFile::exists(QDir(row.expected).filePath(key + QStringLiteral(".lock"))));
        QString received;
        QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received = text; });
        QLocalSocket peer;
        peer.connectToServer(socket.filePath());
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(QByteArray::fromHex("4a000000" "02000000" "4100"));
        QElapsedTimer timer;
        timer.start();
        while (received.isEmpty() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(received, QStringLiteral("A"));
    }
    // A fallback folder made open to others is closed again; one that cannot be had leaves no
    // place for the lock, so nothing is taken.
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_EQ(QFileInfo(CSingleInstance::SocketPath(FreshKey())).absolutePath(), fallback);
    EXPECT_EQ(QFileInfo(fallback).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
    qputenv("XDG_CACHE_HOME", file.toUtf8());
    const QString key = FreshKey();
    EXPECT_TRUE(CSingleInstance::SocketPath(key).isEmpty());
    CSingleInstance nowhere(key);
    EXPECT_FALSE(nowhere.TryAcquire());
    EXPECT_FALSE(nowhere.Listen());
    EXPECT_EQ(CSingleInstance::ForwardCommandLine(key, QStringLiteral("x"), 100), CSingleInstance::Handover::Nobody);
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
        {{QStringLiteral("/F:\"/home/u/my fax.tif\""), QStringLiteral("/N:1")}, "/F:\"/home/u/my fax.tif\" /N:1"},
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
