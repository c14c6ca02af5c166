// Updater's window against the update web server on loopback.
#include "CUpdaterDlg.h"
#include "CommonPaths.h"
#include "SaveScreen.h"
#include "TestPump.h"
#include "UpdateSettings.h"
#include "UpdaterFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class RecordingUpdaterDlg : public CUpdaterDlg {
public:
    using CUpdaterDlg::CUpdaterDlg;
    QStringList m_messages;
    QStringList m_counts;

protected:
    void ShowMessage(const QString& text, const QString& caption, int) override { m_messages << caption + QLatin1Char('|') + text; }
    void SetCountText(const QString& text) override
    {
        m_counts << text;
        CUpdaterDlg::SetCountText(text);
    }
};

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

TEST_F(UpdaterDlgTest, ChangedAndMissingFilesAreFetchedCountedAndReplaced)
{
    WriteProgramFile("b.txt", "B old");
    WriteProgramFile("c.txt", "C same");
    WriteProgramFile("bin/d", "D old");
    const QByteArray a = Deflated("A new"), b = Deflated("B new"), d = Deflated("D new");
    Publish(ListXml({{"a.txt", "a.z", Sha1("A new"), a.size()},
                     {"b.txt", "b.z", Sha1("B new"), b.size()},
                     {"c.txt", "c.z", Sha1("C same"), 7},
                     // Upper-case digits never equal the digest: fetched every time, never applied.
                     {"bin/d", "d.z", Sha1("D new").toUpper(), d.size()}}),
            m_keys.privateKey);
    Offer("a.z", a);
    Offer("b.z", b);
    Offer("d.z", d, {200, {}, false});

    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_counts, QStringList({"当前下载(1/3)", "当前下载(2/3)", "当前下载(3/3)"}));
    EXPECT_EQ(dialog.m_messages, QStringList({"提示|下载完成。"}));
    EXPECT_EQ(FileRequests(), QList<QByteArray>({"a.z", "b.z", "d.z"}));
    EXPECT_EQ(ProgramFile("a.txt"), QByteArray("A new"));
    EXPECT_EQ(ProgramFile("b.txt"), QByteArray("B new"));
    EXPECT_EQ(ProgramFile("c.txt"), QByteArray("C same"));
    EXPECT_EQ(ProgramFile("bin/d"), QByteArray("D old"));
    EXPECT_EQ(dialog.OverallProgress(), 100);
    EXPECT_TRUE(Downloads().isEmpty());
    EXPECT_TRUE(QFile::exists(GetDataDir() + QStringLiteral("TempUpdate.xml")));
}

TEST_F(UpdaterDlgTest, AListThatCannotBeReadOrTrustedOrHasNothingNewChangesNothing)
{
    WriteProgramFile("c.txt", "C same");
    const QByteArray upToDate = ListXml({{"c.txt", "c.z", Sha1("C same"), 7}});
    const UpdateSigner::KeyPair other = UpdateSigner::GenerateKeyPair();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message;
    } cases[] = {
        {"no list", [] {}, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"no entries", [&] { Publish("<UpdateList/>", m_keys.privateKey); }, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"not xml", [&] { Publish("<UpdateList><File>", m_keys.privateKey); }, "下载信息|更新出错,请检查网络连接是否可用。"},
        {"up to date", [&] { Publish(upToDate, m_keys.privateKey); }, "下载信息|当前已经是最新版本，无可用更新。"},
        {"another key", [&] { Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), other.privateKey); },
         "下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"},
        {"no signature", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), m_keys.privateKey);
             m_server.SetRoute("/ToviFax/Download/Update/update.xml.sig", {404, "none"});
         }, "下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"},
        {"no pinned key", [&] {
             Publish(ListXml({{"c.txt", "c.z", Sha1("C new"), 7}}), m_keys.privateKey);
             QFile::remove(UpdateSettings::PublicKeyPath(m_programDir.path()));
         }, "下载信息|找不到发行者公钥文件 UpdateKey.pub，无法验证更新列表。未做任何更改。"},
    };
    Offer("c.z", Deflated("C new"));
    for (const Case& c : cases) {
        c.setUp();
        RecordingUpdaterDlg dialog(m_programDir.path());
        RunToEnd(dialog);
        EXPECT_EQ(dialog.m_messages, QStringList({c.message})) << c.what;
        EXPECT_TRUE(dialog.m_counts.isEmpty()) << c.what;
        EXPECT_TRUE(FileRequests().isEmpty()) << c.what;
        EXPECT_EQ(ProgramFile("c.txt"), QByteArray("C same")) << c.what;
    }
}

TEST_F(UpdaterDlgTest, OnlyWholeMatchingFilesUnderSafeNamesAreApplied)
{
    WriteProgramFile("keep.txt", "kept");
    WriteProgramFile("broken.txt", "kept");
    const QByteArray good = Deflated("good");
    Publish(ListXml({{"good.txt", "good.z", Sha1("good"), good.size()},
                     {"keep.txt", "wrong.z", Sha1("what the list says"), 10},
                     {"broken.txt", "broken.z", Sha1("whole"), 10},
                     {"gone.txt", "gone.z", Sha1("gone"), 10},
                     {"../outside.txt", "out.z", Sha1("out"), 10},
                     {"x.txt", "sub/x.z", Sha1("x"), 10}}),
            m_keys.privateKey);
    Offer("good.z", good);
    Offer("wrong.z", Deflated("something else"));
    Offer("broken.z", Deflated("whole").left(6));
    Offer("out.z", Deflated("out"));

    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.m_messages, QStringList({"下载信息|下载文件gone.z失败", "提示|下载完成。"}));
    EXPECT_EQ(FileRequests(), QList<QByteArray>({"broken.z", "gone.z", "good.z", "wrong.z"}));
    EXPECT_EQ(ProgramFile("good.txt"), QByteArray("good"));
    EXPECT_EQ(ProgramFile("keep.txt"), QByteArray("kept"));
    EXPECT_EQ(ProgramFile("broken.txt"), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(m_programDir.filePath(QStringLiteral("../outside.txt"))));
    EXPECT_TRUE(Downloads().isEmpty());
}

TEST_F(UpdaterDlgTest, CancelDuringADownloadDeletesThePartialFileAndAppliesNothing)
{
    QByteArray big(200000, '\0');
    for (int i = 0; i < big.size(); i++)
        big[i] = char((i * 7919) >> 3);
    const QByteArray body = Deflated(big);
    Publish(ListXml({{"big.bin", "big.z", Sha1(big), body.size()}}), m_keys.privateKey);
    Offer("big.z", body, {200, {}, true, body.size() / 2});

    RecordingUpdaterDlg dialog(m_programDir.path());
    dialog.SetServerUrl(m_server.Url(""));
    dialog.show();
    EXPECT_TRUE(PumpUntil([&] { return dialog.FileProgress() > 0 && QFile::exists(GetDataDir() + QStringLiteral("big.z")); }, 10000));
    EXPECT_EQ(dialog.CountText(), QStringLiteral("当前下载(1/1)"));
    // Enter while a download runs starts nothing and closes nothing.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsWorking());
    SaveScreen(&dialog, QStringLiteral("CUpdaterDlg"));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsWorking());
    EXPECT_FALSE(QFile::exists(GetDataDir() + QStringLiteral("big.z")));
    EXPECT_FALSE(QFile::exists(Program("big.bin")));
    EXPECT_TRUE(dialog.m_messages.isEmpty());
}

TEST_F(UpdaterDlgTest, AServerWithoutContentLengthFillsOnlyTheOverallBar)
{
    const QByteArray one = Deflated(QByteArray(50000, 'q'));
    Publish(ListXml({{"one.bin", "one.z", Sha1(QByteArray(50000, 'q')), one.size()}}), m_keys.privateKey);
    Offer("one.z", one, {200, {}, false});

    RecordingUpdaterDlg dialog(m_programDir.path());
    RunToEnd(dialog);
    EXPECT_EQ(dialog.OverallProgress(), 100);
    EXPECT_EQ(dialog.FileProgress(), 0);
    EXPECT_EQ(ProgramFile("one.bin"), QByteArray(50000, 'q'));
}

} // namespace
