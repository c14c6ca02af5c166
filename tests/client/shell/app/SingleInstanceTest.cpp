#include "CSingleInstance.h"

#include <QCoreApplication>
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
