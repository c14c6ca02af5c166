#include "CSingleInstance.h"
#include "TestFileLocks.h"
#include "TestProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/file.h>
#include <unistd.h>

namespace {

// A data folder of its own for each use (made by the first lock taken in it).
QString FreshFolder()
{
    static QTemporaryDir root;
    return root.filePath(QUuid::createUuid().toString(QUuid::Id128));
}

// What the listener of folder in this process answers to frames written raw, as another process
// writes them (its event loop served meanwhile), once count answers came or the connection ended.
QByteArray AnswersTo(const QString& folder, const QByteArray& frames, int count)
{
    QLocalSocket peer;
    peer.connectToServer(CSingleInstance::SocketPath(folder));
    if (!peer.waitForConnected(5000))
        return "<not connected>";
    peer.write(frames);
    QElapsedTimer timer;
    timer.start();
    while (peer.bytesAvailable() < count && peer.state() == QLocalSocket::ConnectedState && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return peer.readAll();
}

// The answer to one frame; empty when the listener closed without one.
QByteArray AnswerTo(const QString& folder, const QByteArray& frame)
{
    return AnswersTo(folder, frame, 1).left(1);
}

TEST(SingleInstanceTest, SecondProcessHandsItsCommandLineToTheFirstAndEnds)
{
    const QString folder = FreshFolder();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {folder});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));

    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM),
                 {folder, QStringLiteral("/F:/tmp/传真 一.tif"), QStringLiteral("/S:季度 报告"), QStringLiteral("/N:123")});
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
        const QString folder = FreshFolder();
        QProcess first;
        first.setWorkingDirectory(firstDir.path());
        first.start(QStringLiteral(PEER_PROGRAM), {folder});
        ASSERT_TRUE(first.waitForReadyRead(10000));
        EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));

        QProcess later;
        later.setWorkingDirectory(docs);
        later.start(QStringLiteral(PEER_PROGRAM), QStringList{folder} + c.arguments);
        ASSERT_TRUE(later.waitForFinished(10000));
        EXPECT_EQ(later.exitCode(), 3);
        ASSERT_TRUE(first.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(first.readAll()).trimmed(), QStringLiteral("received:") + c.received);
    }
}

TEST(SingleInstanceTest, ImageEditorsWordReachesTheFirstProcess)
{
    const QString folder = FreshFolder();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {folder});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));
    QProcess editor;
    editor.start(QStringLiteral(PEER_PROGRAM), {folder, QStringLiteral("--image-saved"), QStringLiteral("4294967301")});
    ASSERT_TRUE(editor.waitForFinished(10000));
    EXPECT_EQ(editor.exitCode(), 3);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.readAll().trimmed(), QByteArray("image-saved:4294967301"));
}

// What reaches the socket, byte for byte, and what a listener makes of other messages.
TEST(SingleInstanceTest, MessagesOnTheSocket)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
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
        EXPECT_EQ(AnswerTo(folder, c.frame) == "\1", c.answered) << c.frame.toHex().constData();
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
        gone.connectToServer(CSingleInstance::SocketPath(folder));
        ASSERT_TRUE(gone.waitForConnected(5000));
        gone.write(QByteArray::fromHex("4a000000" "0400"));
        ASSERT_TRUE(gone.waitForBytesWritten(5000));
        pump(50);
    }
    pump(50);
    received.clear();
    QLocalSocket peer;
    peer.connectToServer(CSingleInstance::SocketPath(folder));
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

// Each message is as long as its header says, and what follows it is the next message: bytes that
// arrive together are taken one message after the other, each answered, until one is not
// understood, which ends the connection.
TEST(SingleInstanceTest, MessagesFollowingEachOtherAreEachTakenByTheirLength)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QList<quint64> tokens;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    QObject::connect(&first, &CSingleInstance::ImageSaved, [&tokens](quint64 token) { tokens << token; });
    const QByteArray saved7 = QByteArray::fromHex("5f080000" "08000000" "0700000000000000");
    const QByteArray savedMain = QByteArray::fromHex("5f080000" "08000000" "0000000000000000");
    const QByteArray fileX = QByteArray::fromHex("4a000000" "08000000" "2f0046003a007800"); // "/F:x"
    const QByteArray unknown = QByteArray::fromHex("60080000" "00000000");
    struct Case {
        const char* name;
        QByteArray frames;
        int answers;             // the byte 1 this many times
        bool ends;               // then the listener ends the connection
        QStringList lines;
        QList<quint64> savedTokens;
    };
    const Case cases[] = {
        {"a saved fax, then a command line", saved7 + fileX, 2, false, {QStringLiteral("/F:x")}, {7}},
        {"a command line, then a saved fax", fileX + saved7, 2, false, {QStringLiteral("/F:x")}, {7}},
        {"two saved faxes at once", saved7 + savedMain, 2, false, {}, {7, 0}},
        {"a command line, then bytes not understood", fileX + unknown + fileX, 1, true, {QStringLiteral("/F:x")}, {}},
        {"a command line, then a piece of one", fileX + QByteArray::fromHex("4a000000" "0400"), 1, false,
         {QStringLiteral("/F:x")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        tokens.clear();
        EXPECT_EQ(AnswersTo(folder, c.frames, c.ends ? c.answers + 1 : c.answers), QByteArray(c.answers, '\1'));
        EXPECT_EQ(received, c.lines) << "a command line ends where its header says";
        EXPECT_EQ(tokens, c.savedTokens);
    }
}

// While the first holds command lines back, each is answered the byte 3 at once and handed on
// only at Resume, in the order they came; a fax saved meanwhile is told at once. Held back when
// the first begins to end, a command line is answered the byte 2 and never handed on.
TEST(SingleInstanceTest, CommandLinesHeldBackWaitForResumeOrTheEnd)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    first.Hold();
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QList<quint64> tokens;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    QObject::connect(&first, &CSingleInstance::ImageSaved, [&tokens](quint64 token) { tokens << token; });
    const auto send = [&folder](QLocalSocket& peer, const QByteArray& frame) {
        peer.connectToServer(CSingleInstance::SocketPath(folder));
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
    EXPECT_EQ(AnswerTo(folder, QByteArray::fromHex("5f080000" "08000000" "0700000000000000")), QByteArray("\1"));
    EXPECT_EQ(tokens, QList<quint64>{7});
    EXPECT_TRUE(received.isEmpty());

    first.Resume();
    EXPECT_EQ(received, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(answer(one), QByteArray("\1"));
    EXPECT_EQ(answer(two), QByteArray("\1"));
    EXPECT_EQ(AnswerTo(folder, QByteArray::fromHex("4a000000" "02000000" "4300")), QByteArray("\1")) << "taken at once";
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
    const QString folder = FreshFolder();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {QStringLiteral("--hold"), folder});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("first"));
    QProcess later;
    later.start(QStringLiteral(PEER_PROGRAM), {folder, QStringLiteral("/F:/tmp/y.tif")});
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
    const QString folder = FreshFolder();
    CSingleInstance holder(folder);
    ASSERT_TRUE(holder.TryAcquire());
    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM), {folder, QStringLiteral("/F:x")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 4);
}

// A first process that has begun to end takes nothing over: it answers that it ends, and the later
// start waits for its lock and then runs as the first, its own command line still its own.
TEST(SingleInstanceTest, ALaterStartWaitsForAnEndingFirstAndThenRunsAsTheFirst)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QStringList received;
    QObject::connect(&first, &CSingleInstance::CommandLineReceived, [&received](const QString& text) { received << text; });
    first.SetEnding();

    // On the socket: the byte 2, and nothing handled.
    EXPECT_EQ(AnswerTo(folder, QByteArray::fromHex("4a000000" "04000000" "41004200")), QByteArray("\2"));

    QProcess second;
    second.start(QStringLiteral(PEER_PROGRAM), {folder, QStringLiteral("/F:x")});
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
    EXPECT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("next")), CSingleInstance::Handover::Handled);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAll().trimmed(), QByteArray("received:next"));
}

// A start whose message waits in the socket when the first gives its lock up is told that the
// first ends, not left to take the closed socket for nobody.
TEST(SingleInstanceTest, AStartWaitingForAnAnswerWhenTheFirstEndsIsToldSo)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    ASSERT_TRUE(first.Listen());
    QLocalSocket waiting;
    waiting.connectToServer(CSingleInstance::SocketPath(folder));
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
    const QString folder = FreshFolder();
    CSingleInstance one(folder);
    CSingleInstance two(folder);
    ASSERT_TRUE(one.TryAcquire());
    EXPECT_TRUE(one.TryAcquire()) << "taking a held lock again is harmless";
    EXPECT_FALSE(two.TryAcquire());
    const QString lockFile = folder + QStringLiteral("/ToviFaxC.lock");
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
    const QString folder = FreshFolder();
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("holder"));
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < 6; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(PEER_PROGRAM), {QStringLiteral("--churn"), folder, QStringLiteral("3000"), marker});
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
    CSingleInstance after(folder);
    EXPECT_TRUE(after.TryAcquire()) << "the last holder gave the lock up";
}

TEST(SingleInstanceTest, LockOfADeadProcessIsTaken)
{
    const QString folder = FreshFolder();
    QProcess first;
    first.start(QStringLiteral(PEER_PROGRAM), {folder});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    const QString deadSocket = CSingleInstance::SocketPath(folder);
    ASSERT_TRUE(QFile::exists(deadSocket));
    CSingleInstance next(folder);
    EXPECT_TRUE(next.TryAcquire());
    EXPECT_FALSE(QFile::exists(deadSocket)) << "the dead process's socket file is removed";
    EXPECT_TRUE(next.Listen());
    EXPECT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("x"), 0), CSingleInstance::Handover::Nobody)
        << "nobody serves this process's events";
}

// The socket lies only in a folder that no other local user can enter or take first; the lock lies
// in the data folder.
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
        const QString folder = FreshFolder();
        CSingleInstance first(folder);
        ASSERT_TRUE(first.TryAcquire());
        ASSERT_TRUE(first.Listen());
        const QFileInfo socket(CSingleInstance::SocketPath(folder));
        EXPECT_EQ(socket.absolutePath(), row.expected);
        EXPECT_NE(socket.absolutePath(), QDir::tempPath());
        const QFileInfo runtime(row.expected);
        EXPECT_EQ(runtime.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ToviFaxC.lock"))) << "the lock lives with the data";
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
    // A fallback folder made open to others is closed again.
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    {
        const QString folder = FreshFolder();
        CSingleInstance again(folder);
        ASSERT_TRUE(again.TryAcquire() && again.Listen());
        EXPECT_EQ(QFileInfo(CSingleInstance::SocketPath(folder)).absolutePath(), fallback);
        EXPECT_EQ(QFileInfo(fallback).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
    }
    // Without any such folder the data folder is still guarded, but nobody can hand over.
    qputenv("XDG_CACHE_HOME", file.toUtf8());
    const QString folder = FreshFolder();
    CSingleInstance nowhere(folder);
    EXPECT_TRUE(nowhere.TryAcquire());
    EXPECT_FALSE(nowhere.Listen());
    EXPECT_TRUE(CSingleInstance::SocketPath(folder).isEmpty());
    EXPECT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("x"), 100), CSingleInstance::Handover::Nobody);
    CSingleInstance later(folder);
    EXPECT_FALSE(later.TryAcquire());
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

// The lock is the data folder's, whatever name leads to it; another data folder has its own.
TEST(SingleInstanceTest, EachDataFolderHasOneLockWhateverNameLeadsToIt)
{
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    EXPECT_EQ(CSingleInstance::DefaultFolder(), QDir::cleanPath(home));
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("same"));
    ASSERT_TRUE(QFile::link(folder, link));
    CSingleInstance throughALink(link);
    EXPECT_FALSE(throughALink.TryAcquire());
    EXPECT_TRUE(throughALink.Failure().isEmpty()) << "held, not failed";
    CSingleInstance other(FreshFolder());
    EXPECT_TRUE(other.TryAcquire());
}

// A folder only this user may enter, as a login session's runtime folder is.
QString PrivateFolder(const QString& path)
{
    return QDir().mkpath(path)
                   && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
               ? path
               : QString();
}

// The peer program started on folder with arguments, in a session whose runtime folder is runtime.
std::unique_ptr<QProcess> StartPeer(const QString& runtime, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    auto peer = std::make_unique<QProcess>();
    peer->setProcessEnvironment(env);
    peer->start(QStringLiteral(PEER_PROGRAM), arguments);
    return peer;
}

// Two starts on one data folder from two sessions, each with a runtime folder of its own (another
// XDG_RUNTIME_DIR, as another login has): the later one hands over to the first, also for a data
// folder whose path is far longer than a socket's address can hold, and makes nothing of its own.
TEST(SingleInstanceTest, AStartFromAnotherSessionOnTheSameDataFolderHandsOver)
{
    QTemporaryDir root;
    const QString runFirst = PrivateFolder(root.filePath(QStringLiteral("run-first")));
    const QString runLater = PrivateFolder(root.filePath(QStringLiteral("run-later")));
    ASSERT_FALSE(runFirst.isEmpty() || runLater.isEmpty());
    const QString longFolder = root.filePath(QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e')));
    for (const QString& folder : {root.filePath(QStringLiteral("home")), longFolder}) {
        SCOPED_TRACE(folder.toStdString());
        const auto first = StartPeer(runFirst, {folder});
        ASSERT_TRUE(first->waitForReadyRead(10000));
        EXPECT_EQ(first->readLine().trimmed(), QByteArray("first"));
        const auto later = StartPeer(runLater, {folder, QStringLiteral("/F:/tmp/x.tif")});
        ASSERT_TRUE(later->waitForFinished(10000));
        EXPECT_EQ(later->exitCode(), 3) << later->readAll().constData();
        ASSERT_TRUE(first->waitForFinished(10000));
        EXPECT_EQ(first->readAll().trimmed(), QByteArray("received:/F:/tmp/x.tif"));
        EXPECT_TRUE(QDir(runLater).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    }
}

// The lock file names its holder, one line each: process, computer and, while it listens, socket.
TEST(SingleInstanceTest, TheLockFileNamesItsHolder)
{
    const QString folder = FreshFolder();
    CSingleInstance first(folder);
    ASSERT_TRUE(first.TryAcquire());
    QFile lock(folder + QStringLiteral("/ToviFaxC.lock"));
    const QString host = QSysInfo::machineHostName();
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lock.readAll()), QStringLiteral("%1\n%2\n").arg(::getpid()).arg(host));
    ASSERT_TRUE(first.Listen());
    const QString socket = CSingleInstance::SocketPath(folder);
    EXPECT_TRUE(QFileInfo(socket).fileName().startsWith(QStringLiteral("ToviFaxC-")));
    ASSERT_TRUE(lock.seek(0));
    EXPECT_EQ(QString::fromUtf8(lock.readAll()), QStringLiteral("%1\n%2\n%3\n").arg(::getpid()).arg(host, socket));
    const CSingleInstance::Holder holder = CSingleInstance::ReadHolder(folder);
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_EQ(holder.host, host);
    EXPECT_EQ(holder.socket, socket);
    EXPECT_TRUE(holder.IsHere());
}

// A start that cannot hand over knows who holds the data folder: a client on another computer
// (the folder on a network home both share), or one here that does not answer. A data folder that
// cannot hold a lock at all says why.
TEST(SingleInstanceTest, AStartThatCannotHandOverKnowsWhoHoldsTheFolder)
{
    QTemporaryDir root;
    struct Row {
        const char* name;
        QByteArray lines;
        qint64 pid;
        QString host;
        bool here;
    };
    const QString host = QSysInfo::machineHostName();
    const Row rows[] = {
        {"another computer", "4242\nfar-away\n/run/user/1000/ToviFaxC-0123456789abcdef.sock\n", 4242,
         QStringLiteral("far-away"), false},
        {"here, its socket gone", "4243\n" + host.toUtf8() + "\n" + QFile::encodeName(root.filePath(QStringLiteral("gone.sock"))) + "\n",
         4243, host, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = FreshFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        // Held as the other client holds it: a lock on the file, taken by another opening of it.
        QFile lock(folder + QStringLiteral("/ToviFaxC.lock"));
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_EQ(lock.write(row.lines), row.lines.size());
        ASSERT_TRUE(lock.flush());
        ASSERT_EQ(::flock(lock.handle(), LOCK_EX), 0);
        CSingleInstance later(folder);
        EXPECT_EQ(later.StartOrHandOver(QStringLiteral("/F:x")), CSingleInstance::Start::Unanswered);
        EXPECT_EQ(later.LastHolder().pid, row.pid);
        EXPECT_EQ(later.LastHolder().host, row.host);
        EXPECT_EQ(later.LastHolder().IsHere(), row.here);
        EXPECT_TRUE(later.Failure().isEmpty());
    }
    // A file where the data folder should be.
    const QString file = root.filePath(QStringLiteral("a-file"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CSingleInstance nowhere(file + QStringLiteral("/home"));
    EXPECT_EQ(nowhere.StartOrHandOver(QString()), CSingleInstance::Start::NoLock);
    EXPECT_EQ(nowhere.Failure(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

// Whether the process is stopped (SIGSTOP), as the kernel shows its state.
bool IsStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(") ");
    return end > 0 && line.size() > end + 2 && line.at(end + 2) == 'T';
}

// A start made while the first ends, the first held (SIGSTOP) right before each change it makes to
// the data folder and its runtime folder from the end of its event loop on: the start finds the
// first still answering that it ends, or the lock free, and runs as the first; it never finds the
// lock held and nobody listening.
TEST(SingleInstanceTest, AStartRacingTheEndOfTheFirstRunsAsTheFirst)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("home"));
    const QString runtime = PrivateFolder(root.filePath(QStringLiteral("run")));
    ASSERT_TRUE(QDir().mkpath(folder) && !runtime.isEmpty());
    const auto pumpUntil = [](const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    // The changes a first makes in its whole life, counted.
    const QString countFile = root.filePath(QStringLiteral("count"));
    TestProgramFolder::SetFault("stop", 0, root.path(), countFile);
    {
        const auto first = StartPeer(runtime, {folder});
        TestProgramFolder::ClearFault();
        ASSERT_TRUE(first->waitForReadyRead(10000));
        ASSERT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("end")), CSingleInstance::Handover::Handled);
        ASSERT_TRUE(first->waitForFinished(10000));
    }
    const long changes = TestProgramFolder::ReadCount(countFile);
    ASSERT_GT(changes, 0);
    int atTheEnd = 0;
    for (long at = 1; at <= changes; ++at) {
        SCOPED_TRACE(at);
        TestProgramFolder::SetFault("stop", at, root.path());
        const auto first = StartPeer(runtime, {folder});
        TestProgramFolder::ClearFault();
        // A change made on the way up: let it go on.
        ASSERT_TRUE(pumpUntil([&first] { return first->canReadLine() || IsStopped(first->processId()); }));
        if (!first->canReadLine()) {
            ::kill(pid_t(first->processId()), SIGCONT);
            ASSERT_TRUE(first->canReadLine() || first->waitForReadyRead(10000));
        }
        ASSERT_EQ(first->readLine().trimmed(), QByteArray("first"));
        ASSERT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("end")), CSingleInstance::Handover::Handled);
        ASSERT_TRUE(pumpUntil([&first] { return first->state() == QProcess::NotRunning || IsStopped(first->processId()); }));
        if (first->state() == QProcess::NotRunning)
            continue;
        ++atTheEnd;
        const auto later = StartPeer(runtime, {folder, QStringLiteral("/F:x")});
        ASSERT_TRUE(later->waitForStarted());
        const qint64 pid = later->processId();
        // It has decided: it runs, or it waits for the first's answer or for its lock, or it ended.
        ASSERT_TRUE(pumpUntil([&later, pid] {
            return later->canReadLine() || later->state() == QProcess::NotRunning || WaitsOnLocalSocket(pid)
                   || WaitsForFileLock(pid);
        }));
        ::kill(pid_t(first->processId()), SIGCONT);
        ASSERT_TRUE(first->waitForFinished(10000));
        EXPECT_EQ(first->exitCode(), 0);
        ASSERT_TRUE(later->canReadLine() || later->waitForReadyRead(10000))
            << "exit code " << later->exitCode() << " " << later->readAllStandardError().constData();
        EXPECT_EQ(later->readLine().trimmed(), QByteArray("first")) << "the later start runs as the first";
        EXPECT_EQ(CSingleInstance::ForwardCommandLine(folder, QStringLiteral("next")), CSingleInstance::Handover::Handled);
        ASSERT_TRUE(later->waitForFinished(10000));
        EXPECT_EQ(later->readAll().trimmed(), QByteArray("received:next"));
    }
    EXPECT_GT(atTheEnd, 0) << "the first made changes at its end";
}

} // namespace
