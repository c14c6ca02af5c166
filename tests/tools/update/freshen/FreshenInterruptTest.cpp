// The Freshen program stopped for good (SIGKILL) or failing at each change it makes to the
// program folder in turn (a library loaded into it counts and stops the changes): after the next
// start the folder is all old or all new, with nothing of the update beside it; and a failure is
// never left half done without the user being told which files and where their originals are.
#include "FreshenFixture.h"
#include "TestProgramFolder.h"
#include "TestProgramRun.h"
#include "TestUpdateService.h"
#include "TestZip.h"
#include "UpdateSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Each program writes what it is into the log beside it, so that the log tells which started.
const QByteArray kOldClient = "#!/bin/sh\necho \"old client\" >> \"$(dirname \"$0\")/run.log\"\n";
const QByteArray kNewClient = "#!/bin/sh\necho \"new client\" >> \"$(dirname \"$0\")/run.log\"\n";
const QString kNotRestoredWords = QStringLiteral("未能恢复原状：");
const QString kOriginalsWords = QStringLiteral("。被替换的原有文件保存在“");
const QByteArray kStoremend = "#!/bin/sh\necho storemend >> \"$(dirname \"$0\")/run.log\"\n";

class FreshenInterruptTest : public FreshenFixture {
protected:
    void SetUp() override
    {
        FreshenFixture::SetUp();
        // Every kind of step: a replaced program whose entry carries no mode, a replaced file in a
        // folder, a new folder with a new file (a name that must be encoded in the journal).
        m_package = SignedZip({{"ToviFaxC", kNewClient}, {"a.txt", "new a"}, {"Languages/zh_CN.tsv", "new lang"}, {"lib/new one.so", "new lib"}});
        ASSERT_FALSE(m_package.isEmpty());
        m_pristine = Home() + QStringLiteral("/pristine");
        ASSERT_TRUE(QDir().mkpath(m_pristine + QStringLiteral("/Languages")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FRESHEN_PROGRAM), m_pristine + QStringLiteral("/Freshen")));
        ASSERT_TRUE(UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(m_pristine), m_keys.publicKey, true));
        Write(m_pristine + QStringLiteral("/Storemend"), kStoremend, true);
        Write(m_pristine + QStringLiteral("/ToviFaxC"), kOldClient, true);
        Write(m_pristine + QStringLiteral("/a.txt"), "old a", false);
        Write(m_pristine + QStringLiteral("/keep.txt"), "untouched", false);
        Write(m_pristine + QStringLiteral("/Languages/zh_CN.tsv"), "old lang", false);
        m_old = Snapshot(m_pristine);
    }
    void TearDown() override { TestProgramFolder::ClearFault(); }

    static QString Home() { return qEnvironmentVariable("TOVIFAX_HOME"); }
    static void Write(const QString& path, const QByteArray& content, bool program)
    {
        ASSERT_TRUE(TestProgramFolder::Write(path, content, program));
    }
    // A new program folder as the pristine one.
    QString NewFolder()
    {
        const QString folder = Home() + QStringLiteral("/program-%1").arg(++m_folders);
        EXPECT_TRUE(TestProgramFolder::Copy(m_pristine, folder));
        return folder;
    }
    // Every name below the folder but Freshen and the log, with its content and whether it can run.
    static QStringList Snapshot(const QString& folder) { return TestProgramFolder::Snapshot(folder, {"Freshen", "run.log"}); }
    static QStringList Programs(const QString& folder) { return TestProgramFolder::Programs(folder, {"Freshen", "run.log"}); }
    static QStringList LogOf(const QString& folder)
    {
        QFile file(folder + QStringLiteral("/run.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Runs Freshen "1" in the folder against a service that sends the package, with the fault
    // ("kill", "fail", "failfrom") at the given change of the folder (0: none). True when it
    // ended by itself with exit code 0.
    bool RunFreshen(const QString& folder, const char* fault, long at, const QString& countFile = QString())
    {
        TestUpdateService service({int32_t(m_package.size()), 2, m_package});
        WritePreferences("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n");
        TestProgramFolder::SetFault(fault, at, folder, countFile);
        const bool ended = m_run.Run(folder + QStringLiteral("/Freshen"), {QStringLiteral("1")}, 20000);
        TestProgramFolder::ClearFault();
        return ended;
    }
    // The next start: Freshen asked for nothing settles the folder and ends.
    void NextStart(const QString& folder)
    {
        TestProgramRun run;
        EXPECT_TRUE(run.Run(folder + QStringLiteral("/Freshen"), {}, 20000));
        EXPECT_EQ(run.Boxes(), QStringList());
    }
    // Runs the update whole once: the number of changes it makes, and the new folder it leaves.
    long CountSteps()
    {
        const QString folder = NewFolder();
        const QString count = Home() + QStringLiteral("/count.txt");
        EXPECT_TRUE(RunFreshen(folder, "kill", 0, count));
        EXPECT_EQ(m_run.Boxes(), QStringList());
        m_new = Snapshot(folder);
        // The replaced client keeps the mode of the file it replaces, and runs.
        EXPECT_TRUE(m_new.contains(QStringLiteral("ToviFaxC*=") + QString::fromUtf8(kNewClient))) << qPrintable(m_new.join('\n'));
        EXPECT_TRUE(m_new.contains(QStringLiteral("lib/new one.so=new lib")));
        for (int i = 0; i < 100 && LogOf(folder).size() < 2; i++)
            QThread::msleep(50);
        EXPECT_EQ(LogOf(folder), QStringList({"storemend", "new client"}));
        return TestProgramFolder::ReadCount(count);
    }
    // The journal as it must be while the files move in, written out by hand.
    static QByteArray ExpectedJournal(const QString& folder)
    {
        const QStringList staging = QDir(folder).entryList({".update-*"}, QDir::Dirs | QDir::Hidden);
        const QStringList aside = QDir(folder).entryList({".replaced-*"}, QDir::Dirs | QDir::Hidden);
        if (staging.size() != 1 || aside.size() != 1)
            return "staging and aside folders missing";
        const QByteArray steps = "ToviFax update journal 2\n"
                                 "staging " + staging[0].toUtf8() + "\n"
                                 "aside " + aside[0].toUtf8() + "\n"
                                 "folder lib\n"
                                 "replace Languages/zh_CN.tsv\n"
                                 "replace ToviFaxC\n"
                                 "replace a.txt\n"
                                 "add lib/new%20one.so\n";
        return steps + "digest " + QCryptographicHash::hash(steps, QCryptographicHash::Sha256).toHex() + "\nend\n";
    }

    int FailEachChange(const char* fault);

    QByteArray m_package;
    QString m_pristine;
    QStringList m_old;
    QStringList m_new;
    int m_folders = 0;
    TestProgramRun m_run;
};

TEST_F(FreshenInterruptTest, KilledAtAnyChangeTheNextStartLeavesTheFolderAllOldOrAllNew)
{
    const long steps = CountSteps();
    ASSERT_GT(steps, 10);
    ASSERT_NE(m_new, m_old);
    int olds = 0, news = 0, journals = 0;
    for (long at = 1; at <= steps; at++) {
        SCOPED_TRACE(at);
        const QString folder = NewFolder();
        EXPECT_FALSE(RunFreshen(folder, "kill", at));
        const QString journal = folder + QStringLiteral("/.update.journal");
        if (QFile::exists(journal)) {
            journals++;
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), ExpectedJournal(folder));
        }
        // The program folder never lacks the client, wherever the update stopped.
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ToviFaxC")).isExecutable());
        NextStart(folder);
        const QStringList now = Snapshot(folder);
        EXPECT_TRUE(now == m_old || now == m_new) << qPrintable(now.join('\n'));
        // Nor is the package the killed run received left in the data folder.
        EXPECT_EQ(QDir(Home() + QStringLiteral("/Data")).entryList({"*.zip"}, QDir::Files), QStringList());
        olds += now == m_old;
        news += now == m_new;
        EXPECT_TRUE(LogOf(folder).isEmpty()) << "a stopped update starts nothing";
    }
    EXPECT_GT(journals, 3);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

// Makes each change of the update fail in turn (fault "fail": that one change; "failfrom": that
// one and every later one, as a disk gone read-only): the number of runs that told the user what
// could not be restored.
int FreshenInterruptTest::FailEachChange(const char* fault)
{
    const long steps = CountSteps();
    EXPECT_GT(steps, 10);
    int notRestored = 0;
    for (long at = 1; at <= steps; at++) {
        SCOPED_TRACE(std::string(fault) + " " + std::to_string(at));
        const QString folder = NewFolder();
        EXPECT_TRUE(RunFreshen(folder, fault, at));
        const QStringList boxes = m_run.Boxes();
        const QString told = boxes.filter(kNotRestoredWords).value(0);
        const QStringList programs = Programs(folder);
        if (told.isEmpty()) {
            // Either the update holds or nothing changed and the user is told so; no journal
            // is left to undo anything later.
            EXPECT_TRUE(programs == m_new || programs == m_old) << qPrintable(programs.join('\n'));
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/.update.journal")));
            if (programs == m_old) {
                EXPECT_TRUE(boxes.size() == 1 && boxes[0].contains(QStringLiteral("未做任何更改"))) << qPrintable(boxes.join('\n'));
            }
        } else {
            // Every replaced file named is kept in the folder named, and the journal stays for
            // the next start.
            notRestored++;
            const qsizetype namesAt = told.indexOf(kNotRestoredWords) + kNotRestoredWords.size();
            const qsizetype folderAt = told.indexOf(kOriginalsWords);
            const qsizetype folderEnd = told.indexOf(QStringLiteral("”中"), folderAt);
            const QStringList names = told.mid(namesAt, folderAt - namesAt).split(QStringLiteral("、"));
            const QString originals = told.mid(folderAt + kOriginalsWords.size(), folderEnd - folderAt - kOriginalsWords.size());
            EXPECT_TRUE(originals.startsWith(folder + QStringLiteral("/.replaced-"))) << qPrintable(told);
            for (const QString& name : names) {
                if (QFileInfo(m_pristine + QLatin1Char('/') + name).isFile()) {
                    EXPECT_TRUE(QFileInfo::exists(originals + QLatin1Char('/') + name)) << qPrintable(told);
                }
            }
            EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.update.journal")));
        }
        EXPECT_TRUE(boxes.size() <= 1) << qPrintable(boxes.join('\n'));
        NextStart(folder);
        const QStringList now = Snapshot(folder);
        EXPECT_TRUE(now == m_old || now == m_new) << qPrintable(now.join('\n'));
    }
    return notRestored;
}

TEST_F(FreshenInterruptTest, AChangeThatFailsPutsBackWhatMoved)
{
    EXPECT_EQ(FailEachChange("fail"), 0);
}

TEST_F(FreshenInterruptTest, WhatCannotBePutBackIsNamedWithTheFolderOfTheOriginals)
{
    EXPECT_GT(FailEachChange("failfrom"), 0);
}

} // namespace
