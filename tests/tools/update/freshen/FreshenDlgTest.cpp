// Freshen's window against the update service over loopback UDT.
#include "CFreshenApp.h"
#include "CFreshenDlg.h"
#include "FreshenFixture.h"
#include "FileSizeLimit.h"
#include "FreshenStringTable.h"
#include "FullDisk.h"
#include "ReadOnlyMount.h"
#include "SaveScreen.h"
#include "TestPump.h"
#include "TestUpdateService.h"
#include "TestZip.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the texts given to ShowMessage instead of showing them, so a test can let the window run
// to its end and then compare both wording and number.
class RecordingFreshenDlg : public CFreshenDlg {
public:
    using CFreshenDlg::CFreshenDlg;
    QStringList m_messages;

protected:
    void ShowMessage(const QString& text) override { m_messages << text; }
};

class FreshenDlgTest : public FreshenFixture {
protected:
    // The base class goes first. A failed ASSERT in it returns only from that function, so UDT is
    // still started and the cleanup in TearDown keeps its pair.
    void SetUp() override
    {
        FreshenFixture::SetUp();
        UDT::startup();
    }
    void TearDown() override { UDT::cleanup(); }

    // Sends request code 1 and hands the connected socket to the caller for a window. A result
    // other than 0 is a message number, as the 102 in the address test. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    UDTSOCKET Connect(const TestUpdateService& service)
    {
        UDTSOCKET socket = UDT::INVALID_SOCK;
        QString message;
        EXPECT_EQ(CFreshenApp::ConnectAndRequest(QStringLiteral("127.0.0.1"), service.Port(), 1, socket, message), 0u) << qPrintable(message);
        return socket;
    }
    // Packages left in the data folder.
    static QStringList Packages()
    {
        return QDir(qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/Data")).entryList({"*.zip", "*.exe"}, QDir::Files);
    }
};

TEST_F(FreshenDlgTest, ASignedArchiveIsReceivedUnpackedAndTheProgramsStartedInOrder)
{
    const QByteArray package = SignedZip({{"d/e/f.txt", Noise(300000)}});
    TestUpdateService service({int32_t(package.size()), 2, package});
    const UDTSOCKET socket = Connect(service);
    EXPECT_TRUE(PumpUntil([&] { return service.Requests() == QByteArray("\x01", 1); }));
    RecordingFreshenDlg dialog(socket, ProgramDir());
    dialog.show();
    EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
    EXPECT_EQ(dialog.m_messages, QStringList());
    EXPECT_EQ(QFile(QDir(ProgramDir()).filePath(QStringLiteral("d/e/f.txt"))).size(), 300000);
    EXPECT_TRUE(Packages().isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return Log().size() == 2; }));
    // The blank after "client" comes from the script's "client $*" with no arguments.
    EXPECT_EQ(Log(), QStringList({"storemend", "client "}));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("更新进度"));
    UDT::close(socket);
}

TEST_F(FreshenDlgTest, ANegativeOrOversizedSizeShowsItsMessageStartsNothingAndCloses)
{
    // Written before a window exists to read it. With a limit of 1 MB the second case, 1024 * 1024
    // + 1 = 1048577, is one byte too many.
    WritePreferences("[Update]\nMaxSizeMB=1\n");
    struct Case {
        int32_t size;
        unsigned int message;
    } cases[] = {{-1, 105}, {1024 * 1024 + 1, 109}};
    for (const Case& c : cases) {
        // Only 16 bytes follow the announced size, so the refusal has to come from the size and
        // not from what arrives.
        TestUpdateService service({c.size, 2, QByteArray(16, 'p')});
        const UDTSOCKET socket = Connect(service);
        RecordingFreshenDlg dialog(socket, ProgramDir());
        dialog.show();
        // The window, which has no caption to be closed by, goes once the message is answered.
        EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); })) << c.size;
        EXPECT_EQ(dialog.m_messages, QStringList({FreshenStringTable().text(c.message)})) << c.size;
        EXPECT_EQ(dialog.Maximum(), 0);
        EXPECT_TRUE(Packages().isEmpty());
        UDT::close(socket);
    }
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(FreshenDlgTest, ATruncatedTransferAnInstallerOrAnUnsafeEntryAppliesAndStartsNothing)
{
    const QByteArray whole = SignedZip({{"x.txt", Noise(200000)}});
    // Properly signed, with a harmless entry ahead of the bad name: if entries were unpacked one
    // by one as they were checked, x.txt would already be in the program folder.
    const QByteArray unsafe = SignedZip({{"x.txt", "x"}, {"../up.txt", "up"}});
    // Kind 2 is the archive the other tests send, kind 1 the installer; a cutAfter of -1 leaves
    // the transfer whole. Only the start of each message is given, since in the truncated case the
    // cause follows the colon.
    struct Case {
        const char* what;
        QByteArray package;
        uint8_t kind;
        qint64 cutAfter;
        QString messageStart;
    } cases[] = {
        {"truncated", whole, 2, 1000, QStringLiteral("接收文件失败:")},
        {"installer", whole, 1, -1, FreshenStringTable().text(110)},
        {"unsafe entry", unsafe, 2, -1, QStringLiteral("更新包中的条目“../up.txt”的名称不安全")},
    };
    for (const Case& c : cases) {
        const QByteArray& package = c.package;
        // The announced size stays that of the whole package even when the transfer is cut, so the
        // window expects bytes that do not come.
        TestUpdateService::Reply reply{int32_t(package.size()), c.kind, package};
        reply.cutAfter = c.cutAfter;
        TestUpdateService service(reply);
        const UDTSOCKET socket = Connect(service);
        RecordingFreshenDlg dialog(socket, ProgramDir());
        dialog.show();
        EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000)) << c.what;
        ASSERT_EQ(dialog.m_messages.size(), 1) << c.what;
        EXPECT_TRUE(dialog.m_messages[0].startsWith(c.messageStart)) << qPrintable(dialog.m_messages[0]);
        EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt")))) << c.what;
        EXPECT_TRUE(Packages().isEmpty()) << c.what;
        UDT::close(socket);
    }
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(FreshenDlgTest, ClosingDuringTheTransferEndsItAndAppliesNothing)
{
    const QByteArray package = SignedZip({{"x.txt", Noise(400000)}});
    TestUpdateService::Reply reply{int32_t(package.size()), 2, package};
    // Two fifths of a little over 400000 bytes: about 160000 arrive and the rest is held back. The
    // stall keeps the window in the transfer while the test looks at it.
    reply.cutAfter = package.size() * 2 / 5;
    reply.stallAfterCut = true;
    TestUpdateService service(reply);
    const UDTSOCKET socket = Connect(service);
    RecordingFreshenDlg dialog(socket, ProgramDir());
    dialog.show();
    // Position reaches cutAfter once all that the service will send has arrived, so the state
    // checked below no longer moves.
    EXPECT_TRUE(PumpUntil([&] { return dialog.Position() >= reply.cutAfter; }, 10000));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("下载文件进度"));
    EXPECT_EQ(dialog.Maximum(), package.size());
    PumpFor(50);
    SaveScreen(&dialog, QStringLiteral("CFreshenDlg"));
    dialog.close();
    // No events are pumped between close() and these checks, so the transfer must be over and the
    // partial package removed by the time close() returns.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_messages, QStringList());
    EXPECT_TRUE(Packages().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt"))));
    EXPECT_TRUE(Log().isEmpty());
    service.Stop();
}

// The package file cannot be made (here a file stands where the data folder would be): the
// window says which and why, and nothing is received or started.
TEST_F(FreshenDlgTest, APackageFileThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    const QString data = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/Data");
    QDir(data).removeRecursively();
    QFile blocker(data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray package = SignedZip({{"x.txt", "x"}});
    TestUpdateService service({int32_t(package.size()), 2, package});
    const UDTSOCKET socket = Connect(service);
    RecordingFreshenDlg dialog(socket, ProgramDir());
    dialog.show();
    EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
    // The path named is that of the blocking file, not of a package below it. Both values go to a
    // single arg() call, so a percent sign in the path is not taken for a place marker.
    EXPECT_EQ(dialog.m_messages, QStringList{QString::fromUtf8("无法建立接收更新包的文件“%1”：%2。未做任何更改。")
                                                 .arg(data, QStringLiteral("不是文件夹"))});
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt"))));
    EXPECT_TRUE(Log().isEmpty());
    UDT::close(socket);
    QFile::remove(data);
}

// The disk of the data folder, where the package is received, refuses a write part of the way:
// the window names the file and the system's reason and says that nothing was changed; the
// partial package is not kept and nothing is applied or started.
TEST_F(FreshenDlgTest, APackageTheDiskRefusesIsNamedWithTheSystemsReasonAndNothingChanges)
{
    const QString data = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/Data");
    ASSERT_TRUE(QDir().mkpath(data));
    const QByteArray package = SignedZip({{"x.txt", Noise(400000)}});
    // The same write fails in two ways: no space on the device, or a file over its size limit.
    // Both leave 64 KiB for a package of more than 400000 bytes, so the write fails part of the
    // way and not at the start.
    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "a full disk" : "a file that may not grow");
        TestUpdateService service({int32_t(package.size()), 2, package});
        const UDTSOCKET socket = Connect(service);
        RecordingFreshenDlg dialog(socket, ProgramDir());
        QString reason;
        {
            // The disk or the limit lasts until the end of this block, so it covers the window
            // from show() until it closes. Packages() is also asked inside, while the disk that
            // received the package is still in place.
            std::unique_ptr<FullDisk> disk;
            std::unique_ptr<FileSizeLimit> limit;
            if (fullDisk) {
                disk = std::make_unique<FullDisk>(data, 1024 * 1024);
                ASSERT_TRUE(disk->Mounted()) << qPrintable(disk->Error());
                // Room for the package's file, not for its bytes.
                ASSERT_TRUE(disk->Fill());
                disk->Free(64 * 1024);
                reason = QStringLiteral("设备上没有空间");
            } else {
                limit = std::make_unique<FileSizeLimit>(64 * 1024);
                ASSERT_TRUE(limit->Active());
                reason = QStringLiteral("文件过大");
            }
            dialog.show();
            EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
            EXPECT_TRUE(Packages().isEmpty());
        }
        ASSERT_EQ(dialog.m_messages.size(), 1);
        // The package's file name is not known here, so any single path part ending in .zip is
        // accepted. The folder and the reason are escaped to be matched letter by letter.
        const QRegularExpression expected(QStringLiteral("^无法写入接收更新包的文件“%1/[^/”]+\\.zip”：%2。未做任何更改。$")
                                              .arg(QRegularExpression::escape(data), QRegularExpression::escape(reason)));
        EXPECT_TRUE(expected.match(dialog.m_messages[0]).hasMatch()) << qPrintable(dialog.m_messages[0]);
        EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt"))));
        EXPECT_TRUE(Log().isEmpty());
        UDT::close(socket);
    }
}

// A program folder that cannot be written is told as soon as the kind of package is known: the
// service here stalls after a part of the package, and the window does not wait for the rest.
TEST_F(FreshenDlgTest, AProgramFolderThatCannotBeWrittenIsToldBeforeThePackageIsReceived)
{
    const QByteArray package = SignedZip({{"x.txt", Noise(400000)}});
    TestUpdateService::Reply reply{int32_t(package.size()), 2, package};
    reply.cutAfter = 1000;
    reply.stallAfterCut = true;
    TestUpdateService service(reply);
    const UDTSOCKET socket = Connect(service);
    RecordingFreshenDlg dialog(socket, ProgramDir());
    {
        // Made read-only after the connection and the window exist, and only for this block, so
        // the temporary folder can be removed after the test.
        const ReadOnlyMount mount(ProgramDir());
        ASSERT_TRUE(mount.Active()) << mount.Error();
        dialog.show();
        EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }, 20000));
    }
    EXPECT_EQ(dialog.m_messages, QStringList{QString::fromUtf8("程序文件夹“%1”不可写入（只读文件系统），无法更新。未做任何更改。"
                                                               "该文件夹所在的文件系统以只读方式挂载，换用其他账户也无法写入："
                                                               "请将其重新挂载为可写，或请管理员更新。")
                                                  .arg(ProgramDir())});
    EXPECT_TRUE(Packages().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt"))));
    EXPECT_TRUE(Log().isEmpty());
    UDT::close(socket);
    service.Stop();
}

TEST_F(FreshenDlgTest, AnAddressThatDoesNotResolveGives102)
{
    // The top-level domain "invalid" is reserved and does not resolve. Nothing has to listen on
    // the port, since the call ends at the address.
    for (const char* host : {"", "no-such-host.invalid"}) {
        UDTSOCKET socket = UDT::INVALID_SOCK;
        QString message;
        EXPECT_EQ(CFreshenApp::ConnectAndRequest(QLatin1String(host), 61189, 1, socket, message), 102u) << host;
        EXPECT_EQ(message, QStringLiteral("不可用的服务器IP地址。"));
    }
}

TEST(FreshenRequestCodeTest, TheCommandLineGivesTheLowEightBits)
{
    // The leading digits are read and cut to eight bits: 257 is 0x101 and gives 1, while 200 stays
    // 200 and does not turn negative. Text after the digits is dropped, and a word without digits
    // gives 0. No argument gives 0xFF, the same as -1, so the two cannot be told apart.
    struct Case {
        QStringList arguments;
        int code;
    } cases[] = {
        {{"Freshen"}, 0xFF}, {{"Freshen", "1"}, 1},     {{"Freshen", "257"}, 1},   {{"Freshen", "200"}, 200},
        {{"Freshen", "-1"}, 0xFF}, {{"Freshen", "12abc"}, 12}, {{"Freshen", "abc"}, 0}, {{"Freshen", " 7"}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFreshenApp::RequestCode(c.arguments), c.code) << qPrintable(c.arguments.join(' '));
}

} // namespace
