// The Updater program stopped for good (SIGKILL) or failing at each change it makes to the program
// folder in turn (the fault library loaded into it counts and stops the changes, the writes of
// the journal among them): after the next start of Updater or Freshen the folder is all old or
// all new, with nothing of the update beside it and no download left in the data folder. Two runs
// started at once on one folder leave it all new too.
#include "CUpdateJournal.h"
#include "CommonPaths.h"
#include "TestProgramFolder.h"
#include "TestProgramRun.h"
#include "UpdateSettings.h"
#include "UpdaterFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kOldClient = "#!/bin/sh\necho old client\n";
const QByteArray kNewClient = "#!/bin/sh\necho new client\n";
const QByteArray kNewTool = "#!/bin/sh\necho new tool\n";
const QString kFetchFailed = QStringLiteral("下载信息|更新出错,请检查网络连接是否可用。");
const QString kDone = QStringLiteral("提示|下载完成。");
const QString kUpToDate = QStringLiteral("下载信息|当前已经是最新版本，无可用更新。");

class UpdaterInterruptTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        QDir().mkpath(GetDataDir());
        QFile preferences(UpdateSettings::PreferencesPath());
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write("[Update]\nServerUrl=" + m_server.Url("").toUtf8() + "\n");
        preferences.close();
        // Every kind of step: a replaced program, a replaced file in a folder, a new folder with a
        // new program (a name that must be encoded in the journal).
        const QByteArray files[][3] = {{"ToviFaxC", "client.z", kNewClient},
                                       {"a.txt", "a.z", "new a"},
                                       {"Languages/zh_CN.tsv", "lang.z", "new lang"},
                                       {"lib/new one", "tool.z", kNewTool}};
        std::vector<ListEntry> entries;
        for (const auto& file : files) {
            entries.push_back({file[0], file[1], Sha1(file[2]), file[2].size()});
            Offer(file[1], Deflated(file[2]));
        }
        m_list = ListXml(entries);
        Publish(m_list, m_keys.privateKey);
        m_pristine = m_programDir.path();
        ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROGRAM), m_pristine + QStringLiteral("/Updater")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FRESHEN_PROGRAM), m_pristine + QStringLiteral("/Freshen")));
        ASSERT_TRUE(TestProgramFolder::Write(m_pristine + QStringLiteral("/ToviFaxC"), kOldClient, true));
        ASSERT_TRUE(TestProgramFolder::Write(m_pristine + QStringLiteral("/a.txt"), "old a", false));
        ASSERT_TRUE(TestProgramFolder::Write(m_pristine + QStringLiteral("/keep.txt"), "untouched", false));
        ASSERT_TRUE(TestProgramFolder::Write(m_pristine + QStringLiteral("/Languages/zh_CN.tsv"), "old lang", false));
        m_old = Snapshot(m_pristine);
    }
    void TearDown() override { TestProgramFolder::ClearFault(); }

    static QString Home() { return qEnvironmentVariable("TOVIFAX_HOME"); }
    static QStringList Snapshot(const QString& folder) { return TestProgramFolder::Snapshot(folder, {"Updater", "Freshen"}); }
    QString NewFolder()
    {
        const QString folder = Home() + QStringLiteral("/program-%1").arg(++m_folders);
        EXPECT_TRUE(TestProgramFolder::Copy(m_pristine, folder));
        return folder;
    }
    // Runs Updater in the folder with the fault at the given change (0: none). True when it ended
    // by itself with exit code 0.
    bool RunUpdater(const QString& folder, const char* fault, long at, const QString& countFile = QString())
    {
        TestProgramFolder::SetFault(fault, at, folder, countFile);
        const bool ended = m_run.Run(folder + QStringLiteral("/Updater"), {}, 30000);
        TestProgramFolder::ClearFault();
        return ended;
    }
    // The next start: Freshen asked for nothing, or Updater while the server has no list; either
    // settles the folder first and says nothing else.
    void NextStart(const QString& folder, bool updater)
    {
        TestProgramRun run;
        if (updater) {
            m_server.SetRoute("/ToviFax/Download/Update/update.xml", {404, "none"});
            EXPECT_TRUE(run.Run(folder + QStringLiteral("/Updater"), {}, 30000));
            EXPECT_EQ(run.Boxes(), QStringList({kFetchFailed}));
            Publish(m_list, m_keys.privateKey);
        } else {
            EXPECT_TRUE(run.Run(folder + QStringLiteral("/Freshen"), {}, 30000));
            EXPECT_EQ(run.Boxes(), QStringList());
        }
    }
    // Files in the data folder but the list and its signature.
    static QStringList LeftInData()
    {
        QStringList left = QDir(GetDataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral("TempUpdate.xml"));
        left.removeAll(QStringLiteral("TempUpdate.xml.sig"));
        return left;
    }
    // The update whole once: the number of changes it makes; the new folder it leaves.
    long CountSteps()
    {
        const QString folder = NewFolder();
        const QString count = Home() + QStringLiteral("/count.txt");
        EXPECT_TRUE(RunUpdater(folder, "kill", 0, count));
        EXPECT_EQ(m_run.Boxes(), QStringList({kDone}));
        m_new = Snapshot(folder);
        // The replaced client keeps its mode; the new program can be run.
        EXPECT_TRUE(m_new.contains(QStringLiteral("ToviFaxC*=") + QString::fromUtf8(kNewClient))) << qPrintable(m_new.join('\n'));
        EXPECT_TRUE(m_new.contains(QStringLiteral("lib/new one*=") + QString::fromUtf8(kNewTool))) << qPrintable(m_new.join('\n'));
        EXPECT_EQ(LeftInData(), QStringList());
        return TestProgramFolder::ReadCount(count);
    }
    // The journal as it must be while the files move in, written out by hand.
    static QByteArray ExpectedJournal(const QString& folder)
    {
        const QStringList staging = QDir(folder).entryList({".update-*"}, QDir::Dirs | QDir::Hidden);
        const QStringList aside = QDir(folder).entryList({".replaced-*"}, QDir::Dirs | QDir::Hidden);
        if (aside.size() != 1)
            return "aside folder missing";
        // The staging folder (it keeps its folders while the files move out); the other one held
        // the downloads.
        QByteArray stagingName;
        for (const QString& name : staging) {
            if (!QDir(folder + QLatin1Char('/') + name).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
                stagingName = name.toUtf8();
        }
        const QByteArray steps = "ToviFax update journal 2\n"
                                 "staging " + stagingName + "\n"
                                 "aside " + aside[0].toUtf8() + "\n"
                                 "folder lib\n"
                                 "replace Languages/zh_CN.tsv\n"
                                 "replace ToviFaxC\n"
                                 "replace a.txt\n"
                                 "add lib/new%20one\n";
        return steps + "digest " + QCryptographicHash::hash(steps, QCryptographicHash::Sha256).toHex() + "\nend\n";
    }
    // Stops or fails each change in turn; after the next start the folder is all old or all new.
    void EachChange(const char* fault)
    {
        const long steps = CountSteps();
        ASSERT_GT(steps, 10);
        ASSERT_NE(m_new, m_old);
        int olds = 0, news = 0, journals = 0;
        for (long at = 1; at <= steps; at++) {
            SCOPED_TRACE(std::string(fault) + " " + std::to_string(at));
            const QString folder = NewFolder();
            const bool ended = RunUpdater(folder, fault, at);
            EXPECT_EQ(ended, std::string(fault) != "kill");
            const QString journal = folder + QStringLiteral("/.update.journal");
            if (QFile::exists(journal)) {
                journals++;
                QFile file(journal);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                if (std::string(fault) == "kill") {
                    EXPECT_EQ(file.readAll(), ExpectedJournal(folder));
                }
            }
            // The program folder never lacks the client, wherever the update stopped.
            EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ToviFaxC")).isExecutable());
            NextStart(folder, at % 2 == 0);
            const QStringList now = Snapshot(folder);
            EXPECT_TRUE(now == m_old || now == m_new) << qPrintable(now.join('\n'));
            EXPECT_EQ(LeftInData(), QStringList());
            olds += now == m_old;
            news += now == m_new;
        }
        if (std::string(fault) == "kill") {
            EXPECT_GT(journals, 3);
            EXPECT_GT(news, 0);
        }
        EXPECT_GT(olds, 0);
    }

    QByteArray m_list;
    QString m_pristine;
    QStringList m_old;
    QStringList m_new;
    int m_folders = 0;
    TestProgramRun m_run;
};

TEST_F(UpdaterInterruptTest, KilledAtAnyChangeTheNextStartLeavesTheFolderAllOldOrAllNew)
{
    EachChange("kill");
}

TEST_F(UpdaterInterruptTest, AChangeThatFailsLeavesTheFolderAllOldOrAllNew)
{
    EachChange("fail");
}

// Killed while its files move in, then started again while another process holds the folder's
// lock for a while: the new run waits for the lock, puts the interrupted update back, and only
// then compares the folder with the list, so the folder ends all new, with nothing of either
// update beside it.
TEST_F(UpdaterInterruptTest, StartedWhileAnotherProcessHoldsTheLockAfterAKillTheFolderEndsAllNew)
{
    const long steps = CountSteps();
    int journals = 0;
    for (long at = 1; at <= steps; at++) {
        SCOPED_TRACE(at);
        const QString folder = NewFolder();
        ASSERT_FALSE(RunUpdater(folder, "kill", at));
        if (!QFile::exists(folder + QStringLiteral("/.update.journal")))
            continue;
        journals++;
        auto holder = std::make_unique<CUpdateJournal>(folder, false);
        ASSERT_TRUE(holder->IsLocked());
        QTimer::singleShot(1000, [&holder] { holder.reset(); });
        TestProgramRun run;
        EXPECT_TRUE(run.Run(folder + QStringLiteral("/Updater"), {}, 30000));
        EXPECT_EQ(holder, nullptr) << "the run ended while the lock was held";
        EXPECT_EQ(run.Boxes(), QStringList({kDone}));
        const QStringList now = Snapshot(folder);
        EXPECT_EQ(now, m_new) << qPrintable(now.join('\n'));
        EXPECT_EQ(LeftInData(), QStringList());
    }
    EXPECT_GT(journals, 3);
}

// Updater started twice at once on the same folder (started again while the first window
// opens): one run holds the folder while it puts back what a killed update left, fetches the list
// and brings the files in; the other waits for it, then finds the folder new and says so. Neither
// takes the other's list or signature for its own (which would show as a list that may have been
// tampered with), and the folder ends all new with nothing of either update beside it. Every
// other round starts where an update was killed, at a later change each time.
TEST_F(UpdaterInterruptTest, TwoRunsStartedAtOnceLeaveTheFolderAllNewAndTheSecondSaysItIsUpToDate)
{
    // The new version as the list gives it; the publisher's key stays as it was.
    QStringList expected = m_old.filter(QStringLiteral("UpdateKey.pub="));
    ASSERT_EQ(expected.size(), 1);
    expected << QStringLiteral("Languages/=") << QStringLiteral("Languages/zh_CN.tsv=new lang")
             << QStringLiteral("ToviFaxC*=") + QString::fromUtf8(kNewClient) << QStringLiteral("a.txt=new a")
             << QStringLiteral("keep.txt=untouched") << QStringLiteral("lib/=")
             << QStringLiteral("lib/new one*=") + QString::fromUtf8(kNewTool);
    expected.sort();
    const long steps = CountSteps();
    ASSERT_GT(steps, 10);
    for (int round = 0; round < 10; round++) {
        const long killedAt = round % 2 ? steps * round / 10 : 0;
        SCOPED_TRACE(killedAt ? "killed at change " + std::to_string(killedAt) : std::string("old"));
        const QString folder = NewFolder();
        if (killedAt) {
            ASSERT_FALSE(RunUpdater(folder, "kill", killedAt));
        }
        // A kill after the update held leaves the new version, with nothing left to do.
        const bool wasNew = TestProgramFolder::Programs(folder, {"Updater", "Freshen"}) == expected;
        TestProgramRun first, second;
        ASSERT_TRUE(first.Start(folder + QStringLiteral("/Updater"), {}));
        ASSERT_TRUE(second.Start(folder + QStringLiteral("/Updater"), {}));
        EXPECT_TRUE(first.Wait(60000));
        EXPECT_TRUE(second.Wait(60000));
        // Either may be the one that updates.
        QStringList said = {first.Boxes().join(QLatin1Char('/')), second.Boxes().join(QLatin1Char('/'))};
        said.sort();
        EXPECT_EQ(said, QStringList({kUpToDate, wasNew ? kUpToDate : kDone})) << qPrintable(said.join(QStringLiteral(" + ")));
        const QStringList now = Snapshot(folder);
        EXPECT_EQ(now, expected) << qPrintable(now.join('\n'));
        EXPECT_EQ(LeftInData(), QStringList());
    }
}

} // namespace
