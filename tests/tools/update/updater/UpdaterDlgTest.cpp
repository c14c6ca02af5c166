// Updater's window against the update web server on loopback.
#include "CUpdaterDlg.h"
#include "CUpdateJournal.h"
#include "CommonPaths.h"
#include "FileRightsBindRoot.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "SaveScreen.h"
#include "TestPump.h"
#include "UnwritableProgramFolder.h"
#include "UpdateSettings.h"
#include "UpdaterFixture.h"

#include <QPushButton>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that do not compress.
QByteArray FreshNoise(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

class RecordingUpdaterDlg : public CUpdaterDlg {
public:
    using CUpdaterDlg::CUpdaterDlg;
    QStringList m_messages;
    QStringList m_counts;
    // What the user does when the window shows a text.
    std::function<void(const QString&)> m_onCount;

protected:
    void ShowMessage(const QString& text, const QString& caption, int) override { m_messages << caption + QLatin1Char('|') + text; }
    void SetCountText(const QString& text) override
    {
        m_counts << text;
        CUpdaterDlg::SetCountText(text);
        if (m_onCount)
            m_onCount(text);
    }
};

std::mutex g_qtMessagesLock;
QStringList g_qtMessages;

void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const std::lock_guard<std::mutex> guard(g_qtMessagesLock);
    g_qtMessages << message;
}

class UpdaterDlgTest : public UpdaterFixture {
protected:
    // Runs the window until it closes by itself.
    void RunToEnd(RecordingUpdaterDlg& dialog)
    {
        dialog.SetServerUrl(m_server.Url(""));
        dialog.show();
        EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
    }
};

const QString kNothingChanged = QStringLiteral("\n更新没有进行，程序文件夹未做任何更改。");

TEST_F(UpdaterDlgTest, ChangedAndMissingFilesAreFetchedCountedAndReplacedAllAtOnce)
{
    WriteProgramFile("b.txt", "B old");
    // A program replaced stays the program it was, with every mode bit.
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(Program("b.txt"), mode));
    WriteProgramFile("c.txt", "C same");
    WriteProgramFile("bin/d", "D old");
    const QByteArray a = Deflated("A new"), b = Deflated("B new"), d = Deflated("D new");
    const auto list = [&](const QByteArray& dHash) {
        return ListXml({{"a.txt", "a.z", Sha1("A new"), a.size()},
                        {"b.txt", "b.z", Sha1("B new"), b.size()},
                        {"c.txt", "c.z", Sha1("C same"), 7},
                        {"bin/d", "d.z", dHash, d.size()}});
    };
    Offer("a.z", a);
    Offer("b.z", b);
    Offer("d.z", d, {200, {}, false});
    // Upper-case digits never equal the digest: the last file does not check, and so none of them
    // goes into place.
    Publish(list(Sha1("D new").toUpper()), m_keys.privateKey);
    {
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_counts, QStringList({"当前下载(1/3)", "当前下载(2/3)", "当前下载(3/3)"}));
        EXPECT_EQ(dialog.m_messages, QStringList({"下载信息|文件bin/d的内容与更新列表不符（校验值不同或超过所列大小），未替换。" + kNothingChanged}));
        EXPECT_EQ(FileRequests(), QList<QByteArray>({"a.z", "b.z", "d.z"}));
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("<missing>"));
        EXPECT_EQ(ProgramFile("b.txt"), QByteArray("B old"));
        EXPECT_EQ(ProgramFile("bin/d"), QByteArray("D old"));
    }
    Publish(list(Sha1("D new")), m_keys.privateKey);
    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_messages, QStringList({"提示|下载完成。"}));
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A new"));
    EXPECT_EQ(ProgramFile("b.txt"), QByteArray("B new"));
    EXPECT_EQ(QFile::permissions(Program("b.txt")), mode);
    EXPECT_EQ(ProgramFile("c.txt"), QByteArray("C same"));
    EXPECT_EQ(ProgramFile("bin/d"), QByteArray("D new"));
    EXPECT_EQ(dialog.OverallProgress(), 100);
    EXPECT_TRUE(Downloads().isEmpty());
    EXPECT_TRUE(QFile::exists(GetDataDir() + QStringLiteral("TempUpdate.xml")));
    // Nothing of the update is left beside the files.
    EXPECT_EQ(QDir(m_programDir.path()).entryList({".update*", ".replaced*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// The list has no mode: a new file is a program when its content is one (an ELF file or a script).
TEST_F(UpdaterDlgTest, ANewProgramCanBeRun)
{
    const QByteArray elf = QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0');
    const QByteArray script = "#!/bin/sh\necho new\n";
    const QByteArray files[][2] = {{"bin/tool", elf}, {"bin/run.sh", script}, {"lib/data.txt", "#not a program"}, {"lib/e", "E"}};
    std::vector<ListEntry> entries;
    for (const auto& file : files) {
        const QByteArray newName = QFileInfo(QString::fromLatin1(file[0])).fileName().toLatin1() + ".z";
        entries.push_back({file[0], newName, Sha1(file[1]), file[1].size()});
        Offer(newName, Deflated(file[1]));
    }
    Publish(ListXml(entries), m_keys.privateKey);
    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_messages, QStringList({"提示|下载完成。"}));
    EXPECT_EQ(ProgramFile("bin/tool"), elf);
    EXPECT_TRUE(QFileInfo(Program("bin/tool")).isExecutable());
    EXPECT_TRUE(QFileInfo(Program("bin/run.sh")).isExecutable());
    EXPECT_FALSE(QFileInfo(Program("lib/data.txt")).isExecutable());
    EXPECT_FALSE(QFileInfo(Program("lib/e")).isExecutable());
}

TEST_F(UpdaterDlgTest, AListThatCannotBeReadOrTrustedOrHasNothingNewChangesNothing)
{
    WriteProgramFile("c.txt", "C same");
    const QByteArray upToDate = ListXml({{"c.txt", "c.z", Sha1("C same"), 7}});
    const UpdateSigner::KeyPair other = UpdateSigner::GenerateKeyPair();
    const QString keyPath = UpdateSettings::PublicKeyPath(m_programDir.path());
    // The pinned key made anew with these rights (and this content).
    const auto pinKey = [&](QFileDevice::Permissions rights, const QByteArray& content) {
        QFile::remove(keyPath);
        QFile key(keyPath);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(content);
        key.close();
        ASSERT_TRUE(key.setPermissions(rights));
    };
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QByteArray keyText = m_keys.publicKey.toHex() + '\n';
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message;
        bool rightsBind = false; // root reads what its rights do not let a user read
    } cases[] = {
        {"no list", [] {}, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"no entries", [&] { Publish("<UpdateList/>", m_keys.privateKey); }, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"not xml", [&] { Publish("<UpdateList><File>", m_keys.privateKey); }, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"up to date", [&] { Publish(upToDate, m_keys.privateKey); }, "下载信息|当前已经是最新版本，无可用更新。"},
        {"only unsafe names", [&] { Publish(ListXml({{"../c.txt", "c.z", Sha1("C new"), 5}, {"c.txt", "../c.z", Sha1("C new"), 5}}), m_keys.privateKey); },
         "下载信息|更新列表中以下文件的名称不安全，已跳过：../c.txt、../c.z"},
        {"list too long", [&] { Publish(upToDate + QByteArray(1 << 20, ' '), m_keys.privateKey); },
         "下载信息|更新列表超过允许的大小（1 MB），不是有效的更新列表。未做任何更改。"},
        {"signature too long", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 5}}), m_keys.privateKey);
             m_server.SetRoute("/ToviFax/Download/Update/update.xml.sig",
                               {200, UpdateSigner::MakeTrailer(ListXml({{"c.txt", "c.z", Sha1("C new"), 5}}), m_keys.privateKey) + "x"});
         }, "下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"},
        {"another key", [&] { Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), other.privateKey); },
         "下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"},
        {"no signature", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), m_keys.privateKey);
             m_server.SetRoute("/ToviFax/Download/Update/update.xml.sig", {404, "none"});
         }, "下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"},
        // A key that is there is named for what stands in the way, never reported missing.
        {"a key that cannot be read", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), m_keys.privateKey);
             pinKey(QFileDevice::WriteOwner, keyText);
         }, "下载信息|发行者公钥文件 UpdateKey.pub 无法读取（权限被拒绝），无法验证更新列表。未做任何更改；请让运行更新的账户可以读取该文件。", true},
        {"a key the group may change", [&] { pinKey(readable | QFileDevice::WriteGroup, keyText); },
         "下载信息|发行者公钥文件 UpdateKey.pub 可被其他账户修改，不能用来验证更新列表。未做任何更改；请将其改为只有所有者可以写入。"},
        {"a key every account may change", [&] { pinKey(readable | QFileDevice::WriteOther, keyText); },
         "下载信息|发行者公钥文件 UpdateKey.pub 可被其他账户修改，不能用来验证更新列表。未做任何更改；请将其改为只有所有者可以写入。"},
        {"not a key", [&] { pinKey(readable, "not a key\n"); },
         "下载信息|发行者公钥文件 UpdateKey.pub 不是有效的公钥，无法验证更新列表。未做任何更改。"},
        {"no pinned key", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), m_keys.privateKey);
             QFile::remove(UpdateSettings::PublicKeyPath(m_programDir.path()));
         }, "下载信息|找不到发行者公钥文件 UpdateKey.pub，无法验证更新列表。未做任何更改。"},
    };
    Offer("c.z", Deflated("C new"));
    for (const Case& c : cases) {
        c.setUp();
        RecordingUpdaterDlg dialog(m_programDir.path());
        // Each answer is handled once: Qt has nothing to say about any of them (a missing
        // signature once made it report an internal problem).
        g_qtMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&RecordQtMessage);
        {
            std::optional<FileRightsBindRoot> bound;
            if (c.rightsBind) {
                ASSERT_TRUE(bound.emplace().Active()) << c.what;
            }
            RunToEnd(dialog);
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_qtMessages.filter(QStringLiteral("QNetwork")).isEmpty()) << c.what << ": "
                                                                                << g_qtMessages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialog.m_messages, QStringList({c.message})) << c.what;
        EXPECT_TRUE(dialog.m_counts.isEmpty()) << c.what;
        EXPECT_TRUE(FileRequests().isEmpty()) << c.what;
        EXPECT_EQ(ProgramFile("c.txt"), QByteArray("C same")) << c.what;
    }
}

// One file that cannot be downloaded or does not check keeps every file of the list out, and the
// message names it; nothing of the update is left beside the program files.
TEST_F(UpdaterDlgTest, OneFileThatIsNotWholeAndMatchingKeepsEveryFileOut)
{
    WriteProgramFile("keep.txt", "kept");
    const QStringList before = QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray good = Deflated("good");
    Offer("good.z", good);
    Offer("wrong.z", Deflated("something else"));
    Offer("broken.z", Deflated("whole").left(6));
    // The right content, longer than listed.
    const QByteArray content(20000, 'c');
    Offer("over.z", Deflated(content));
    Offer("long.z", Deflated(FreshNoise(5000)));
    Offer("unsized.z", Deflated(FreshNoise(5000)), {200, {}, false});
    // 10 MB of zeros in about 10 KB: short enough to download, far too long once inflated.
    const QByteArray bomb = Deflated(QByteArray(10 << 20, '\0'));
    ASSERT_LT(bomb.size(), 20000);
    Offer("bomb.z", bomb);
    const ListEntry goodEntry{"good.txt", "good.z", Sha1("good"), 4};
    const struct {
        ListEntry entry;
        QString message;
    } cases[] = {
        {{"keep.txt", "wrong.z", Sha1("what the list says"), 18}, "文件keep.txt的内容与更新列表不符（校验值不同或超过所列大小），未替换。"},
        {{"broken.txt", "broken.z", Sha1("whole"), 5}, "文件broken.txt的内容与更新列表不符（校验值不同或超过所列大小），未替换。"},
        {{"gone.txt", "gone.z", Sha1("gone"), 4}, "下载文件gone.z失败"},
        {{"long.bin", "long.z", Sha1(content), 1000}, "文件long.z超过更新列表所列的大小，未下载。"},
        {{"unsized.bin", "unsized.z", Sha1(content), 1000}, "文件unsized.z超过更新列表所列的大小，未下载。"},
        {{"bomb.bin", "bomb.z", Sha1(content), 20000}, "文件bomb.bin的内容与更新列表不符（校验值不同或超过所列大小），未替换。"},
        {{"over.bin", "over.z", Sha1(content), 1000}, "文件over.bin的内容与更新列表不符（校验值不同或超过所列大小），未替换。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.newName.constData());
        Publish(ListXml({goodEntry, c.entry}), m_keys.privateKey);
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_messages, QStringList({"下载信息|" + c.message + kNothingChanged}));
        EXPECT_EQ(QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(ProgramFile("keep.txt"), QByteArray("kept"));
        EXPECT_TRUE(Downloads().isEmpty());
    }
}

// Entries whose names are unsafe, or that the update's journal keeps for itself, are left out and
// named; the others are applied.
TEST_F(UpdaterDlgTest, EntriesUnderUnsafeNamesAreLeftOutAndNamed)
{
    Publish(ListXml({{"good.txt", "good.z", Sha1("good"), 4},
                     {"../outside.txt", "out.z", Sha1("out"), 3},
                     {"x.txt", "sub/x.z", Sha1("x"), 1},
                     {".update.journal", "journal.z", Sha1("journal"), 7},
                     {".replaced-1/a", "replaced.z", Sha1("r"), 1}}),
            m_keys.privateKey);
    Offer("good.z", Deflated("good"));
    Offer("out.z", Deflated("out"));
    Offer("journal.z", Deflated("journal"));
    Offer("replaced.z", Deflated("r"));
    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_messages, QStringList({"下载信息|更新列表中以下文件的名称不安全，已跳过：../outside.txt、sub/x.z、.update.journal、.replaced-1/a",
                                              "下载信息|更新未全部完成：4 个文件没有更新。"}));
    EXPECT_EQ(FileRequests(), QList<QByteArray>({"good.z"}));
    EXPECT_EQ(ProgramFile("good.txt"), QByteArray("good"));
    EXPECT_FALSE(QFile::exists(m_programDir.filePath(QStringLiteral("../outside.txt"))));
    EXPECT_EQ(QDir(m_programDir.path()).entryList({".update*", ".replaced*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST_F(UpdaterDlgTest, CancelDuringADownloadDeletesThePartialFileAndAppliesNothing)
{
    QByteArray big(200000, '\0');
    for (int i = 0; i < big.size(); i++)
        big[i] = char((i * 7919) >> 3);
    const QByteArray body = Deflated(big);
    Publish(ListXml({{"big.bin", "big.z", Sha1(big), big.size()}}), m_keys.privateKey);
    Offer("big.z", body, {200, {}, true, body.size() / 2});

    RecordingUpdaterDlg dialog(m_programDir.path());
    dialog.SetServerUrl(m_server.Url(""));
    dialog.show();
    // The download is under way (its bytes go to an unnamed file beside its name until the last
    // is in, so no partial file shows in the folder).
    EXPECT_TRUE(PumpUntil([&] { return dialog.FileProgress() > 0; }, 10000));
    EXPECT_EQ(dialog.CountText(), QStringLiteral("当前下载(1/1)"));
    // Enter while a download runs starts nothing and closes nothing.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsWorking());
    SaveScreen(&dialog, QStringLiteral("CUpdaterDlg"));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsWorking());
    EXPECT_EQ(QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"UpdateKey.pub"}));
    EXPECT_TRUE(Downloads().isEmpty());
    EXPECT_TRUE(dialog.m_messages.isEmpty());
}

// A cancel at each thing the window waits for ends the run: nothing more is said, nothing is
// compared or applied, the folder's lock is free and the update's own folder is gone, once the
// window has closed and whatever the window had still to do has run.
TEST_F(UpdaterDlgTest, CancelAtEachWaitEndsTheRunAndSaysNothingMore)
{
    const QByteArray content(200000, 'a');
    const QByteArray body = Deflated(content);
    const QByteArray xml = ListXml({{"a.txt", "a.z", Sha1(content), content.size()}});
    const QByteArray listPath = "/ToviFax/Download/Update/update.xml";
    const QByteArray signaturePath = listPath + ".sig";
    std::unique_ptr<CUpdateJournal> other;
    const struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<bool(RecordingUpdaterDlg&)> waiting;
    } cases[] = {
        {"another update holds the folder",
         [&] { other = std::make_unique<CUpdateJournal>(m_programDir.path(), false); },
         [](RecordingUpdaterDlg& dialog) { return !dialog.m_counts.isEmpty(); }},
        {"the list",
         [&] { m_server.SetRoute(listPath, {200, xml, true, 10}); },
         [&](RecordingUpdaterDlg&) { return m_server.Paths().contains(listPath); }},
        {"its signature",
         [&] { m_server.SetRoute(signaturePath, {200, UpdateSigner::MakeTrailer(xml, m_keys.privateKey), true, 10}); },
         [&](RecordingUpdaterDlg&) { return m_server.Paths().contains(signaturePath); }},
        {"a download",
         [&] { Offer("a.z", body, {200, {}, true, body.size() / 2}); },
         [](RecordingUpdaterDlg& dialog) { return dialog.FileProgress() > 0; }},
    };
    WriteProgramFile("a.txt", "A old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.m_requests.clear();
        Publish(xml, m_keys.privateKey);
        Offer("a.z", body);
        c.setUp();
        RecordingUpdaterDlg dialog(m_programDir.path());
        dialog.SetServerUrl(m_server.Url(""));
        bool cancelled = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (cancelled || !c.waiting(dialog))
                return;
            cancelled = true;
            dialog.reject();
        });
        look.start(5);
        dialog.show();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
        ASSERT_TRUE(cancelled);
        look.stop();
        // What was still on its way to the window.
        QCoreApplication::processEvents();
        other.reset();
        EXPECT_TRUE(dialog.m_messages.isEmpty()) << qPrintable(dialog.m_messages.join('\n'));
        EXPECT_FALSE(dialog.IsWorking());
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
        EXPECT_EQ(QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"a.txt", "UpdateKey.pub"}));
        EXPECT_TRUE(CUpdateJournal(m_programDir.path(), false).IsLocked()) << "the window let the folder go";
    }
}

// The list and its signature are fetched into the update's own folder, never into the data
// folder, where another run's list or the client's update check would meet them. Seen while the
// signature is on its way; cancel then leaves neither behind.
TEST_F(UpdaterDlgTest, TheListIsFetchedIntoTheUpdatesOwnFolder)
{
    const QByteArray xml = ListXml({{"d.txt", "d.z", Sha1("D new"), 5}});
    Publish(xml, m_keys.privateKey);
    TestHttpServer::Route stalling{200, UpdateSigner::MakeTrailer(xml, m_keys.privateKey)};
    stalling.stallAfter = 10;
    m_server.SetRoute("/ToviFax/Download/Update/update.xml.sig", stalling);
    const auto lists = [](const QString& folder) {
        QStringList found;
        // Hidden folders too (the update's own is one), whatever their names.
        for (QDirIterator it(folder, {QStringLiteral("update.xml*"), QStringLiteral("TempUpdate.xml")},
                             QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            if (it.next(), it.fileInfo().isFile())
                found << it.filePath();
        return found;
    };
    RecordingUpdaterDlg dialog(m_programDir.path());
    dialog.SetServerUrl(m_server.Url(""));
    // The window fetches inside its start, handling events meanwhile: it is looked at from there.
    QStringList fetched;
    QStringList inData;
    QByteArray fetchedList;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!m_server.Paths().contains("/ToviFax/Download/Update/update.xml.sig"))
            return;
        look.stop();
        fetched = lists(m_programDir.path());
        inData = lists(GetDataDir());
        QFile list(fetched.value(0));
        if (list.open(QIODevice::ReadOnly))
            fetchedList = list.readAll();
        dialog.reject();
    });
    look.start(5);
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
    ASSERT_EQ(fetched.size(), 1) << qPrintable(fetched.join(' '));
    EXPECT_EQ(QFileInfo(fetched[0]).fileName(), QStringLiteral("update.xml"));
    EXPECT_NE(QFileInfo(fetched[0]).absolutePath(), QFileInfo(m_programDir.path()).absoluteFilePath()) << "a folder of its own";
    EXPECT_EQ(fetchedList, xml);
    EXPECT_TRUE(inData.isEmpty()) << qPrintable(inData.join(' '));
    EXPECT_TRUE(lists(m_programDir.path()).isEmpty());
    EXPECT_TRUE(lists(GetDataDir()).isEmpty());
}

// A disk that refuses the last bytes of a download, or of a file inflated from one (a full disk,
// here a file-size limit with the bytes still in the writer's buffer): the message names the file
// and the system's reason, and nothing is changed.
TEST_F(UpdaterDlgTest, AWriteTheDiskRefusesIsNamedWithItsReasonAndChangesNothing)
{
    struct Case {
        const char* what;
        QByteArray content;
        QString message;
    };
    const Case cases[] = {
        {"the download", FreshNoise(6000), QStringLiteral("下载信息|下载文件e.z失败\n原因：文件过大") + kNothingChanged},
        {"the inflated file", QByteArray(6000, 'e'), QStringLiteral("下载信息|无法写入文件e.bin，未替换。\n原因：文件过大") + kNothingChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProgramFile("e.bin", "E old");
        const QByteArray body = Deflated(c.content);
        Offer("e.z", body);
        Publish(ListXml({{"e.bin", "e.z", Sha1(c.content), c.content.size()}}), m_keys.privateKey);
        RecordingUpdaterDlg dialog(m_programDir.path());
        {
            const FileSizeLimit full(4000);
            ASSERT_TRUE(full.Active());
            RunToEnd(dialog);
        }
        EXPECT_EQ(dialog.m_messages, QStringList{c.message}) << qPrintable(dialog.m_messages.join('|'));
        EXPECT_EQ(ProgramFile("e.bin"), QByteArray("E old"));
        EXPECT_EQ(QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"e.bin", "UpdateKey.pub"}));
    }
}

TEST_F(UpdaterDlgTest, AServerWithoutContentLengthFillsOnlyTheOverallBar)
{
    const QByteArray one = Deflated(QByteArray(50000, 'q'));
    Publish(ListXml({{"one.bin", "one.z", Sha1(QByteArray(50000, 'q')), 50000}}), m_keys.privateKey);
    Offer("one.z", one, {200, {}, false});

    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.OverallProgress(), 100);
    EXPECT_EQ(dialog.FileProgress(), 0);
    EXPECT_EQ(ProgramFile("one.bin"), QByteArray(50000, 'q'));
}

// A folder of the program folder that is a link would lead the files elsewhere: one message names
// every file that would go through it, and nothing is applied. A file that is a link is replaced
// itself, never what it leads to.
TEST_F(UpdaterDlgTest, ANameThatLeadsThroughALinkIsNotWritten)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), Program("lib")));
    WriteProgramFile("real/y.so", "Y old");
    ASSERT_TRUE(QFile::link(Program("real/y.so"), Program("y.so")));
    std::vector<ListEntry> entries = {{"y.so", "y.z", Sha1("Y new"), 5}, {"z.so", "z.z", Sha1("Z new"), 5}};
    Offer("y.z", Deflated("Y new"));
    Offer("z.z", Deflated("Z new"));
    for (int i = 0; i < 20; i++) {
        const QByteArray name = "x" + QByteArray::number(i);
        entries.push_back({"lib/" + name + ".so", name + ".z", Sha1("X new"), 5});
        Offer(name + ".z", Deflated("X new"));
    }
    Publish(ListXml(entries), m_keys.privateKey);
    {
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        ASSERT_EQ(dialog.m_messages.size(), 1);
        EXPECT_TRUE(dialog.m_messages[0].startsWith(QStringLiteral("下载信息|文件lib/x0.so、lib/x1.so、lib/x10.so、")));
        EXPECT_TRUE(dialog.m_messages[0].endsWith(QStringLiteral("lib/x9.so的路径经过指向别处的链接（符号链接），未替换。") + kNothingChanged));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        EXPECT_EQ(ProgramFile("z.so"), QByteArray("<missing>"));
    }
    ASSERT_TRUE(QFile::remove(Program("lib")));
    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_messages, QStringList({"提示|下载完成。"}));
    EXPECT_EQ(ProgramFile("real/y.so"), QByteArray("Y old"));
    EXPECT_FALSE(QFileInfo(Program("y.so")).isSymLink());
    EXPECT_EQ(ProgramFile("y.so"), QByteArray("Y new"));
    EXPECT_EQ(ProgramFile("z.so"), QByteArray("Z new"));
    EXPECT_EQ(ProgramFile("lib/x7.so"), QByteArray("X new"));
}

// An update of the program folder stopped half way (a.txt replaced, its original kept aside) is
// put back before the list is compared; one whose journal cannot be read is named.
TEST_F(UpdaterDlgTest, AnUpdateStoppedHalfWayIsPutBackFirst)
{
    const QByteArray journal = "ToviFax update journal 1\nstaging .update-AbC123\naside .replaced-XyZ789\nreplace a.txt\nend\n";
    WriteProgramFile("c.txt", "C same");
    Publish(ListXml({{"c.txt", "c.z", Sha1("C same"), 6}}), m_keys.privateKey);
    const QString upToDate = QStringLiteral("下载信息|当前已经是最新版本，无可用更新。");
    const QString notRestored = QStringLiteral("下载信息|上次中断的更新未能撤消，以下文件未能恢复原状：.update.journal。"
                                               "被替换的原有文件保存在“%1”中，请将其放回程序文件夹后再更新。")
                                    .arg(QDir::cleanPath(m_programDir.path()));
    const struct {
        QByteArray journal;
        QStringList messages;
        QStringList after;
    } cases[] = {
        {journal, {upToDate}, {"UpdateKey.pub", "a.txt", "c.txt"}},
        {journal.left(journal.size() - 4), {notRestored}, {".replaced-XyZ789", ".update.journal", "UpdateKey.pub", "a.txt", "c.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal.constData());
        WriteProgramFile("a.txt", "A new");
        WriteProgramFile(".replaced-XyZ789/a.txt", "A old");
        WriteProgramFile(".update.journal", c.journal);
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_messages, c.messages);
        QStringList after = QDir(m_programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        after.sort();
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(ProgramFile("a.txt"), c.messages.front() == upToDate ? QByteArray("A old") : QByteArray("A new"));
    }
}

// Another update holds the folder: the window says what it waits for, Cancel still works, and
// once the folder is free the update runs.
TEST_F(UpdaterDlgTest, WhileAnotherUpdateHoldsTheFolderTheWindowSaysItWaits)
{
    const QString waiting = QStringLiteral("另一个更新正在进行，等它结束后再继续……");
    WriteProgramFile("a.txt", "A old");
    const QByteArray a = Deflated("A new");
    Offer("a.z", a);
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), a.size()}}), m_keys.privateKey);
    auto other = std::make_unique<CUpdateJournal>(m_programDir.path(), false);
    ASSERT_TRUE(other->IsLocked());
    // The wait runs within the window's start; what the user does meanwhile, a timer does: once
    // the window says it waits, or after 10 s of a window that says nothing.
    const auto whenWaiting = [](RecordingUpdaterDlg& dialog, const std::function<void()>& then) {
        auto* timer = new QTimer(&dialog);
        auto* silent = new QElapsedTimer;
        silent->start();
        QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog, timer, silent, then] {
            if (dialog.m_counts.isEmpty() && !silent->hasExpired(10000))
                return;
            timer->stop();
            delete silent;
            then();
        });
        timer->start(20);
    };

    {
        RecordingUpdaterDlg cancelled(m_programDir.path());
        whenWaiting(cancelled, [&] { cancelled.reject(); });
        RunToEnd(cancelled);
        EXPECT_EQ(cancelled.m_counts, QStringList{waiting});
        EXPECT_TRUE(cancelled.m_messages.isEmpty());
    }
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));

    RecordingUpdaterDlg dialog(m_programDir.path());
    bool shownWhileWaiting = false;
    whenWaiting(dialog, [&] {
        shownWhileWaiting = dialog.isVisible();
        other.reset();
    });
    RunToEnd(dialog);
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(dialog.m_counts, (QStringList{waiting, QString(), QStringLiteral("当前下载(1/1)"), QStringLiteral("正在替换程序文件……")}));
    EXPECT_EQ(dialog.m_messages, QStringList{QStringLiteral("提示|下载完成。")});
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A new"));
}

// Only another update's lock is waited for. A program folder this account may not open (here
// without read rights; root opens anything, so the test takes the rights that override them from
// its own thread, the one the window runs on) has no lock to wait for: the window names the
// folder with the system's reason and ends, changing nothing.
TEST_F(UpdaterDlgTest, AProgramFolderWhoseLockCannotBeTakenIsNamedAndNotWaitedFor)
{
    WriteProgramFile("a.txt", "A old");
    const QByteArray a = Deflated("A new");
    Offer("a.z", a);
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}}), m_keys.privateKey);
    const QFileDevice::Permissions usual = QFile::permissions(m_programDir.path());
    ASSERT_TRUE(QFile::setPermissions(m_programDir.path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                               | QFileDevice::ExeOther));
    RecordingUpdaterDlg dialog(m_programDir.path());
    {
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        RunToEnd(dialog);
    }
    ASSERT_TRUE(QFile::setPermissions(m_programDir.path(), usual));
    EXPECT_EQ(dialog.m_messages, QStringList(QStringLiteral("下载信息|无法锁定程序文件夹“%1”，无法更新。未做任何更改。\n原因：权限被拒绝")
                                                 .arg(QDir::cleanPath(m_programDir.path()))));
    EXPECT_TRUE(dialog.m_counts.isEmpty()) << qPrintable(dialog.m_counts.join('|'));
    EXPECT_TRUE(m_server.Paths().isEmpty());
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
}

// A cancel that comes once the files have begun to go into place does not stop them (they go in
// whole or not at all): the window stays, says what came of the update, and says that the cancel
// came too late. From then on the window shows that it is replacing the files, without Cancel.
TEST_F(UpdaterDlgTest, ACancelWhileTheFilesGoIntoPlaceIsToldWithWhatCameOfIt)
{
    WriteProgramFile("a.txt", "A old");
    Offer("a.z", Deflated("A new"));
    Offer("b.z", Deflated("B new"));
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}, {"b.txt", "b.z", Sha1("B new"), 5}}), m_keys.privateKey);
    RecordingUpdaterDlg dialog(m_programDir.path());
    bool shownAfterCancel = false;
    bool cancelOffered = true;
    dialog.m_onCount = [&](const QString& text) {
        if (text != QStringLiteral("正在替换程序文件……"))
            return;
        cancelOffered = dialog.findChild<QPushButton*>()->isEnabled();
        dialog.reject();
        shownAfterCancel = dialog.isVisible();
    };
    RunToEnd(dialog);
    EXPECT_TRUE(shownAfterCancel);
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(dialog.m_messages, QStringList({"提示|取消时程序文件已在替换中，无法中途停止。\n下载完成。"}));
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A new"));
    EXPECT_EQ(ProgramFile("b.txt"), QByteArray("B new"));
    EXPECT_EQ(QDir(m_programDir.path()).entryList({".update*", ".replaced*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// A list that names one file twice (under any spelling of its name), or fetches two files from
// one download, cannot be applied as its publisher meant: only one of its entries could be in
// place afterwards. It is refused as damaged before anything is downloaded.
TEST_F(UpdaterDlgTest, AListThatNamesAFileTwiceIsRefusedAsDamaged)
{
    WriteProgramFile("a.txt", "A old");
    WriteProgramFile("lib/c.so", "C old");
    for (const char* name : {"a1.z", "a2.z", "x.z", "c.z", "c2.z"})
        Offer(name, Deflated(name));
    const struct {
        const char* what;
        std::vector<ListEntry> entries;
        const char* named;
    } cases[] = {
        {"one target from two downloads", {{"a.txt", "a1.z", Sha1("a1.z"), 4}, {"a.txt", "a2.z", Sha1("a2.z"), 4}}, "a.txt"},
        {"one download for two targets", {{"a.txt", "x.z", Sha1("x.z"), 3}, {"b.txt", "x.z", Sha1("x.z"), 3}}, "x.z"},
        {"one target spelled two ways", {{"lib//c.so", "c.z", Sha1("c.z"), 3}, {"./lib/c.so", "c2.z", Sha1("c2.z"), 4}}, "lib/c.so"},
        {"the same entry twice", {{"a.txt", "a1.z", Sha1("a1.z"), 4}, {"a.txt", "a1.z", Sha1("a1.z"), 4}}, "a.txt、a1.z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.m_requests.clear();
        Publish(ListXml(c.entries), m_keys.privateKey);
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_messages,
                  QStringList(QStringLiteral("下载信息|更新列表已损坏：%1 在列表中出现了不止一次。未做任何更改。").arg(QString::fromUtf8(c.named))));
        EXPECT_TRUE(FileRequests().isEmpty());
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
        EXPECT_EQ(ProgramFile("b.txt"), QByteArray("<missing>"));
        EXPECT_EQ(ProgramFile("lib/c.so"), QByteArray("C old"));
    }
}

// A pinned key that is no file (a pipe, which would keep the window from ever showing while it
// waits for a writer; a folder) is named and nothing is read from it. The pipe here has a writer
// holding the key, padded to a buffer of Qt's reads (16 KiB, within what a pipe holds), so that a
// program that reads it anyway takes the key instead of waiting.
TEST_F(UpdaterDlgTest, APinnedKeyThatIsNoFileIsNamed)
{
    WriteProgramFile("a.txt", "A old");
    Offer("a.z", Deflated("A new"));
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}}), m_keys.privateKey);
    const QString keyPath = UpdateSettings::PublicKeyPath(m_programDir.path());
    const QByteArray keyText = (m_keys.publicKey.toHex() + '\n').leftJustified(16384, ' ');
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a folder");
        QFile::remove(keyPath);
        QDir(keyPath).removeRecursively();
        int writer = -1;
        if (pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(keyPath).constData(), 0644), 0);
            writer = ::open(QFile::encodeName(keyPath).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::write(writer, keyText.constData(), size_t(keyText.size())), keyText.size());
        } else {
            ASSERT_TRUE(QDir().mkpath(keyPath));
        }
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        if (writer >= 0)
            ::close(writer);
        EXPECT_EQ(dialog.m_messages, QStringList({"下载信息|发行者公钥文件 UpdateKey.pub 不是普通文件，无法验证更新列表。未做任何更改。"}));
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
    }
}

// The list is kept in the data folder; a data folder that cannot be made is named with the
// system's reason, and nothing is changed: one the account has no right to make (root is bound
// by the rights on the test's thread, which the window runs on), and one on a read-only file
// system (mounted in the test's own mount namespace over the data folder's parent).
TEST_F(UpdaterDlgTest, ADataFolderThatCannotBeMadeIsNamedWithItsReason)
{
    WriteProgramFile("a.txt", "A old");
    Offer("a.z", Deflated("A new"));
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}}), m_keys.privateKey);
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    const QString data = QDir::cleanPath(GetDataDir());
    ASSERT_EQ(QFileInfo(data).path(), QDir::cleanPath(home));
    QDir(data).removeRecursively();
    const QFileDevice::Permissions usual = QFile::permissions(home);
    const struct {
        const char* what;
        bool mount;
        const char* reason;
    } cases[] = {{"no right to write", false, "权限被拒绝"}, {"read-only file system", true, "只读文件系统"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingUpdaterDlg dialog(m_programDir.path());
        if (c.mount) {
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
            RunToEnd(dialog);
            ASSERT_EQ(::umount2(QFile::encodeName(home).constData(), 0), 0) << std::strerror(errno);
        } else {
            ASSERT_TRUE(QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const FileRightsBindRoot bound;
            ASSERT_TRUE(bound.Active());
            RunToEnd(dialog);
        }
        ASSERT_TRUE(QFile::setPermissions(home, usual));
        EXPECT_EQ(dialog.m_messages, QStringList(QStringLiteral("下载信息|无法建立数据文件夹“%1”，无法保存更新列表。未做任何更改。\n原因：%2")
                                                     .arg(data, QString::fromUtf8(c.reason))));
        EXPECT_TRUE(FileRequests().isEmpty());
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
    }
}

// A program folder that cannot be written is named with the system's reason, and the advice fits
// the reason: another account only where the account was refused; a read-only mount refuses every
// account; a full disk wants room. Nothing is fetched or changed.
TEST_F(UpdaterDlgTest, AProgramFolderThatCannotBeWrittenIsNamedWithItsReasonAndFittingAdvice)
{
    const QString folder = QDir::cleanPath(m_programDir.path());
    for (const UnwritableProgramFolder& c : UnwritableProgramFolders()) {
        SCOPED_TRACE(c.what);
        WriteProgramFile("a.txt", "A old");
        Offer("a.z", Deflated("A new"));
        Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}}), m_keys.privateKey);
        RecordingUpdaterDlg dialog(folder);
        c.around(folder, [&] { RunToEnd(dialog); });
        EXPECT_EQ(dialog.m_messages, QStringList(QStringLiteral("下载信息|") + QString::fromUtf8(c.text).arg(folder)));
        EXPECT_TRUE(m_server.Paths().isEmpty());
        EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
    }
}

// A full data folder: the list that cannot be kept there is named, with the reason and the advice.
TEST_F(UpdaterDlgTest, AFullDataFolderNamesTheListItCouldNotWrite)
{
    WriteProgramFile("a.txt", "A old");
    Offer("a.z", Deflated("A new"));
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), 5}}), m_keys.privateKey);
    const QString data = QDir::cleanPath(GetDataDir());
    ASSERT_TRUE(QDir().mkpath(data));
    RecordingUpdaterDlg dialog(m_programDir.path());
    {
        FullDisk disk(data, 1024 * 1024);
        ASSERT_TRUE(disk.Mounted()) << qPrintable(disk.Error());
        ASSERT_TRUE(disk.Fill());
        RunToEnd(dialog);
    }
    EXPECT_EQ(dialog.m_messages,
              QStringList(QStringLiteral("下载信息|无法写入更新列表“%1/TempUpdate.xml”。未做任何更改。\n原因：设备上没有空间\n"
                                         "请腾出该磁盘的空间后再更新。")
                              .arg(data)));
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A old"));
}

// Both bars measure the share of the download received: with one file they show the same, and
// the overall bar ends full, also when the list had entries that were not fetched or gave no
// sizes.
TEST_F(UpdaterDlgTest, BothBarsMeasureTheShareReceivedAndTheOverallBarEndsFull)
{
    {
        const QByteArray content(200000, 'q'); // compresses to a few hundred bytes
        const QByteArray body = Deflated(content);
        Publish(ListXml({{"q.bin", "q.z", Sha1(content), content.size()}}), m_keys.privateKey);
        Offer("q.z", body, {200, {}, true, body.size() / 2});
        RecordingUpdaterDlg dialog(m_programDir.path());
        dialog.SetServerUrl(m_server.Url(""));
        dialog.show();
        // Half the download is in once the file bar says so; the server holds the rest.
        ASSERT_TRUE(PumpUntil([&] { return dialog.FileProgress() >= 49; }, 10000));
        EXPECT_EQ(dialog.OverallProgress(), dialog.FileProgress());
        dialog.reject();
    }
    const struct {
        const char* what;
        std::vector<ListEntry> entries;
        QStringList messages;
    } cases[] = {
        {"an entry left out for its name", {{".update.journal", "j.z", Sha1("journal"), 900000}, {"e.txt", "e.z", Sha1("E new"), 5}},
         {"下载信息|更新列表中以下文件的名称不安全，已跳过：.update.journal", "下载信息|更新未全部完成：1 个文件没有更新。"}},
        {"no sizes", {{"f.txt", "f.z", Sha1(""), 0}, {"g.txt", "g.z", Sha1(""), 0}}, {"提示|下载完成。"}},
    };
    Offer("e.z", Deflated("E new"));
    // The zlib stream of no bytes (Qt makes none for them).
    Offer("f.z", QByteArray::fromHex("789c030000000001"));
    Offer("g.z", QByteArray::fromHex("789c030000000001"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Publish(ListXml(c.entries), m_keys.privateKey);
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_messages, c.messages);
        EXPECT_EQ(dialog.OverallProgress(), 100);
    }
}

} // namespace
