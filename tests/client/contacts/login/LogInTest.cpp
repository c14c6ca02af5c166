/*
 * Drives the log-on dialog against a fake fax server that receives each log-on request as frame
 * 129 and answers with frame 130. SetUp starts and connects the link library and collects message
 * boxes in m_boxes instead of showing them. A test sets m_nextReply, and m_yesNoAnswer where a
 * question is due, before it types and clicks, because both are read only when the request or the
 * question arrives. The outcome is then read from the boxes, the dialog, the saved account file
 * and the static state of CServer and CClientDBManager, which outlives a single fixture object.
 */
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBUser.h"
#include "CDlgConfig.h"
#include "AccountReply.h"
#include "CDlgLogIn.h"
#include "NotConnected.h"
#include "FakeProgram.h"
#include "CLinkwork.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CTransCheckBox.h"
#include "CommonDigest.h"
#include "DialogBuilder.h"
#include "FileRightsBindRoot.h"
#include "FileSizeLimit.h"
#include "CDBFaxRec.h"
#include "Linkwork.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "ProgramStart.h"
#include "ShellFiles.h"
#include "CommonPaths.h"
#include "TestFaxServer.h"
#include "TestModal.h"
#include "TestPump.h"
#include "TestTagRecord.h"
#include "TestUpdateService.h"
#include "TestZip.h"
#include "UpdateSettings.h"
#include "UpdateSigner.h"
#include "UiString.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>

namespace {

using Bytes = TestFaxServer::Bytes;

// The server's answer to a log-on: required version, result, and on success the user and the
// server's version.
Bytes LoginReply(uint8_t result, uint32_t required = 0x03070000)
{
    Bytes body;
    // A version has one part per byte from the top: 0x04010200 is shown to the user as 4.1.2. The
    // default 0x03070000 is 3.7.0, the version the client gives as its own, so it asks for no
    // update.
    TestFaxServer::PutUInt32(body, required);
    // The result is byte 4, right after the four bytes of the version. Tests that patch or cut a
    // reply count on this position.
    body.push_back(result);
    // Only result 0 brings a user record. LoginReply(1) is therefore an answer with a success code
    // and no user in it.
    if (result == 0) {
        // The record names user 7, account alice, with the digest of "right pw" instead of the
        // password itself. Tests look up local user 7 and prepare alice's account with the same
        // id.
        TestTagRecord()
            .Int(48, 7)
            .Text(49, "alice")
            .Text(50, MD5String(QStringLiteral("right pw")).toStdString())
            .Text(51, "Alice")
            .AppendTo(body);
        TestFaxServer::PutUInt32(body, 0x01020300);
    }
    return body;
}

class LogInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString home = qEnvironmentVariable("TOVIFAX_HOME");
        // This has to come before the preferences are first read, so that settings go below the
        // test's home folder. Tests that expect no account file, or an exact number of saved
        // accounts, need a home without accounts saved earlier.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/config"));
        DialogBuilder::SetTextSource(LoadUiString);
        // Boxes are recorded and answered at once, so no test waits for a click. The mask leaves
        // only the button type of the flags; icon bits would otherwise make the comparison with
        // MB_YESNO fail.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int flags) {
            m_boxes.append(text);
            return (flags & MB_TYPEMASK) == MB_YESNO ? m_yesNoAnswer : IDOK;
        });
        // No language folder beside the test: the default-language notice is not what is tested.
        GetPreferences();
        m_boxes.clear();
        ASSERT_EQ(InitLinkwork(), 1);
        StartSendProc();
        // The hook reads m_nextReply when the request arrives, so a test has to set the reply
        // before it clicks. Tests that need to count requests or drop the connection put their own
        // hook in its place.
        m_server.SetFrameHook([this](TestFaxServer& server, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 129)
                server.SendFrame(130, m_nextReply);
        });
        CreateConnect(u"127.0.0.1", m_server.Port());
        // The connection stands before the test body runs. If it fails, the fatal check skips the
        // body, but TearDown still runs.
        ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
    }
    void TearDown() override
    {
        // Sending stops before the connection is closed and the library is taken down. The box
        // handler goes last, since boxes may come up until then, and it must go because it refers
        // to this fixture.
        StopSendProc();
        CloseConnect();
        UnInitLinkwork();
        DeletePreferences();
        MsgBox::setHandler(nullptr);
    }

    QString RegistryFile() const
    {
        return qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/config/ToviFaxC/Registry.ini");
    }

    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        // Each control carries its numeric id as its object name. The result is null unless both
        // the id and the widget type match.
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Type(CDlgLogIn& dialog, const QString& account, const QString& password)
    {
        auto* combo = Item<QComboBox>(&dialog, 1002);
        // Both fields are emptied first because keyClicks adds to what is there; a second call
        // would otherwise append the new account to the old one.
        combo->setEditText(QString());
        QTest::keyClicks(combo->lineEdit(), account);
        auto* edit = Item<QLineEdit>(&dialog, 1003);
        edit->clear();
        QTest::keyClicks(edit, password);
    }
    static void ClickOk(CDlgLogIn& dialog) { QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton); }
    // Once the dialog's event loop runs and it has connected again (which takes a moment once the
    // dialog allowed it), the password is typed and 登录 clicked; without a connection it is closed.
    static void LogOnOnceConnected(CDlgLogIn* dialog, const QString& password)
    {
        // The caller is about to block in the dialog's own event loop, so the work is posted to
        // run inside it. The dialog is the timer's context, which drops the call if the dialog is
        // gone by then. Rejecting on a missing connection ends that loop, so the test fails
        // instead of hanging.
        QTimer::singleShot(0, dialog, [dialog, password] {
            if (!PumpUntil([] { return IsConnected() != 0; }))
                return dialog->reject();
            QTest::keyClicks(Item<QLineEdit>(dialog, 1003), password);
            QTest::mouseClick(Item<QPushButton>(dialog, IDOK), Qt::LeftButton);
        });
    }

    TestFaxServer m_server;
    // The body of the next frame 130. It stays in place after being sent, so later requests get
    // the same answer until a test changes it.
    Bytes m_nextReply;
    // Texts of the boxes shown so far, in order. Tests clear it between steps, because many waits
    // end as soon as it is not empty.
    QStringList m_boxes;
    // No is the default, so a question a test does not expect is declined and starts nothing.
    int m_yesNoAnswer = IDNO;
    // Alice's database open and her account the client's, not logged on: the state a connection
    // that ended leaves, which a re-log-on takes up.
    static bool OpenAlicesDatabaseLoggedOff()
    {
        if (!CClientDBManager::ConnectDB(QStringLiteral("alice")))
            return false;
        UserInfo_s alice;
        // The id is the one LoginReply gives alice, so a following log-on is for the same user as
        // the open database.
        alice.SUserID = 7;
        alice.LoginID = QStringLiteral("alice");
        CServer::SetUserInfo(alice, true);
        CServer::m_bLogin = false;
        return true;
    }
};

TEST_F(LogInTest, WrongPasswordThenRightOneLogsOnAndSavesTheAccount)
{
    CDlgLogIn dialog;
    dialog.show();
    EXPECT_EQ(Item<QComboBox>(&dialog, 1005)->currentText(), QStringLiteral("联机登录"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("登录"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("退出"));
    // 1241 takes the domain. It is locked in this online mode and opens when the domain mode is
    // chosen.
    EXPECT_FALSE(Item<QLineEdit>(&dialog, 1241)->isEnabled());

    m_nextReply = LoginReply(3);
    Type(dialog, QStringLiteral("  alice "), QStringLiteral("wrong"));
    QTest::mouseClick(Item<CTransCheckBox>(&dialog, 1221), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(Item<CTransCheckBox>(&dialog, 1221)->GetCheck(), 1);
    // The choice is put into the preferences by the click itself, before any log-on has succeeded.
    EXPECT_EQ(GetPreferences()->m_nSavePassword, 1);
    ClickOk(dialog);
    // The answer comes back through the event loop, so the test has to pump for the box. Refusals
    // by the dialog's own input checks are there as soon as the click returns.
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("密码错误")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_FALSE(QFile::exists(RegistryFile())) << "a failed log-on saves nothing";
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgLogIn")));
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    m_boxes.clear();
    m_nextReply = LoginReply(0);
    Type(dialog, QStringLiteral("alice"), QStringLiteral("right pw"));
    ClickOk(dialog);
    // The dialog is shown, not run modally, so its result is polled. A fresh dialog already has
    // result 0, the value of QDialog::Rejected; Accepted is the value that proves it has ended.
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_EQ(CServer::GetUserInfo().LoginID, QStringLiteral("alice"));
    EXPECT_TRUE(CClientDBManager::m_DB.IsOpen());
    UserInfo_s stored;
    // The log-on stored the user from the server's record in the local database, under the id 7 of
    // that record.
    EXPECT_TRUE(CDBUser::GetLocalUser(7, stored));

    // The request carried the user and the digest of the password as typed.
    const auto frames = m_server.Frames();
    int logons = 0;
    for (const auto& frame : frames)
        logons += frame.opcode == 129 ? 1 : 0;
    // One request for the wrong password and one for the right one: neither try was repeated by
    // the dialog.
    EXPECT_EQ(logons, 2);

    // The saved account: its password enciphered, the file for its owner alone.
    QFile file(RegistryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("UsrAccount=alice"));
    EXPECT_FALSE(content.contains("right pw"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The next start offers the account with its password.
    auto* earlier = new CDlgLogIn;
    earlier->show();
    CDlgLogIn next;
    next.show();
    // A dialog that goes while a later one is the log-on window leaves that one registered.
    delete earlier;
    EXPECT_NE(CLinkwork::LoginWnd(), 0u);
    auto* accounts = Item<QComboBox>(&next, 1002);
    ASSERT_EQ(accounts->count(), 1);
    EXPECT_EQ(accounts->itemText(0), QStringLiteral("alice"));
    // Saved accounts are offered in the list, but none is chosen beforehand.
    EXPECT_TRUE(accounts->currentText().isEmpty());
    EXPECT_EQ(Item<CTransCheckBox>(&next, 1221)->GetCheck(), 1);
    accounts->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the saved password filled in.
    emit accounts->activated(0);
    EXPECT_EQ(accounts->currentText(), QStringLiteral("alice"));
    EXPECT_EQ(Item<QLineEdit>(&next, 1003)->text(), QStringLiteral("right pw"));
}

// The disk has no room when the user logs on: the database cannot be made (a new user) or brought
// to its layout (a user who logged on before). Nothing is asked of the server then, since what it
// hands over at log-on (faxes, approval results, each sent once) could not be kept; the user is
// told why and the dialog stays. With room again, the same dialog logs on and nothing was lost.
class LogInFullDiskTest : public LogInTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LogInFullDiskTest, ADatabaseTheDiskCannotHoldStopsTheLogOnBeforeTheServerIsAsked)
{
    const bool knownUser = GetParam();
    if (knownUser) {
        // Connecting makes alice's database. The fax in folder 4 is the mark by which the end of
        // the test tells that the file was kept and not made anew; disconnecting leaves it to the
        // dialog to open the database.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("alice")));
        Record_s fax;
        fax.FolderID = 4;
        fax.Title = QStringLiteral("kept");
        ASSERT_GT(CDBFaxRec::AddFaxRec(fax), 0);
        CClientDBManager::Disconnect();
    }
    // The count is raised in the server's hook and read by the test. Being atomic, it does not
    // depend on both running in one thread.
    std::atomic<int> logons{0};
    m_server.SetFrameHook([this, &logons](TestFaxServer& server, const TestFaxServer::Frame& frame) {
        if (frame.opcode != 129)
            return;
        ++logons;
        server.SendFrame(130, m_nextReply);
    });
    m_nextReply = LoginReply(0);
    CDlgLogIn dialog;
    dialog.show();
    Type(dialog, QStringLiteral("alice"), QStringLiteral("right pw"));
    {
        // A limit of 1024 bytes per file plays the full disk. It lasts to the end of this block,
        // which is enough because the click opens the database and shows the box before it
        // returns; the second try below has room again.
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.Active());
        ClickOk(dialog);
    }
    UserInfo_s user;
    user.LoginID = QStringLiteral("alice");
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(GetUserDir(user)));
    // The message is nested: the reason with the folder is filled in first and then put into the
    // sentence about the log-on. The folder has to be cleaned and given native separators just as
    // the dialog writes it, or the texts differ.
    const QString reason = FillUiText(LoadUiString(40422), {folder});
    EXPECT_EQ(m_boxes, QStringList{FillUiText(LoadUiString(40420), {reason})});
    EXPECT_TRUE(m_boxes.value(0).contains(folder));
    // A request might arrive a little after the click, so a count of 0 means something only after
    // a wait.
    QTest::qWait(300);
    EXPECT_EQ(logons.load(), 0) << "no log-on reaches the server";
    EXPECT_TRUE(dialog.isVisible()) << "the dialog waits for another try";
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());

    m_boxes.clear();
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_EQ(logons.load(), 1) << "the one log-on is the second try's";
    ASSERT_TRUE(CClientDBManager::m_DB.IsOpen());
    std::vector<Record_s> received;
    CDBFaxRec::GetFaxRecs(received, 4);
    // A known user still has the one fax stored before the failure; a new user's database begins
    // empty.
    EXPECT_EQ(received.size(), knownUser ? 1u : 0u);
}

// The data folder is closed to writing, so the user's folder cannot be made: the box names that
// folder and the system's reason in the user's words, with no hint at disk space, and nothing is
// asked of the server. Once the folder may be written, the same dialog logs on.
TEST_F(LogInTest, AUserFolderThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    std::atomic<int> logons{0};
    m_server.SetFrameHook([this, &logons](TestFaxServer& server, const TestFaxServer::Frame& frame) {
        if (frame.opcode != 129)
            return;
        ++logons;
        server.SendFrame(130, m_nextReply);
    });
    m_nextReply = LoginReply(0);
    // The path is cleaned because a slash at its end would make path() return the folder itself
    // and not the data folder above it.
    const QString users = QDir::cleanPath(GetUsersDir());
    const QString data = QFileInfo(users).path();
    // With the folder of all users gone, the log-on has to create it inside the data folder, which
    // is where the missing write permission takes hold.
    QDir(users).removeRecursively();
    const QFileDevice::Permissions usual = QFile::permissions(data);
    CDlgLogIn dialog;
    dialog.show();
    Type(dialog, QStringLiteral("alice"), QStringLiteral("right pw"));
    {
        // Read and enter rights stay for everyone and write goes for everyone, so paths still
        // resolve and only creating something fails.
        ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther));
        // Permission bits do not normally hold root back. The guard makes them count for the
        // click, so the test also works when run as root.
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        ClickOk(dialog);
    }
    // The rights are put back before the checks, since the second try has to create the folder and
    // later tests use the same home.
    ASSERT_TRUE(QFile::setPermissions(data, usual));
    EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8("本地数据库无法打开，没有登录：无法建立用户文件夹“%1/alice”（%2）。"
                                                     "请排除原因后再次登录。")
                                       .arg(users, QStringLiteral("权限被拒绝"))});
    EXPECT_EQ(logons.load(), 0) << "no log-on reaches the server";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());

    m_boxes.clear();
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_EQ(logons.load(), 1);
    EXPECT_TRUE(CClientDBManager::m_DB.IsOpen());
}

// Runs the full-disk test twice, with false as NewUser and with true as LoggedOnBefore. The names
// given here may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(NewAndKnownUser, LogInFullDiskTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LoggedOnBefore" : "NewUser");
                         });

TEST_F(LogInTest, ACodeOutsideTheTableIsASuccessAndThePasswordGoesAsTyped)
{
    CDlgLogIn dialog;
    dialog.show();
    ASSERT_EQ(Item<CTransCheckBox>(&dialog, 1221)->GetCheck(), 0);
    // Result 5 is none of the refusals.
    m_nextReply = LoginReply(0);
    // A complete success reply is patched, because LoginReply(5) would carry no user record and
    // the log-on would fail for that reason instead.
    m_nextReply[4] = 5;
    Type(dialog, QStringLiteral("alice"), QStringLiteral(" right pw  "));
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(CServer::m_bLogin);

    // The dialog's request carried the digest of the password with its blanks (later log-ons of
    // the library itself carry the digest the server gave for the user).
    const QByteArray typed = MD5String(QStringLiteral(" right pw  ")).toLatin1();
    const QByteArray trimmed = MD5String(QStringLiteral("right pw")).toLatin1();
    const auto frames = m_server.Frames();
    // The first log-on frame is the dialog's own; taking a later one could compare the wrong
    // digest.
    const auto request = std::find_if(frames.begin(), frames.end(), [](const auto& frame) { return frame.opcode == 129; });
    ASSERT_NE(request, frames.end());
    const QByteArray body(reinterpret_cast<const char*>(request->body.data()), qsizetype(request->body.size()));
    // The digest stands in the request as readable text, so the two spellings can be searched for:
    // the password with its blanks has to be found, the trimmed one must not be.
    EXPECT_TRUE(body.contains(typed));
    EXPECT_FALSE(body.contains(trimmed));

    // Without the save-password box the account is saved without its password.
    QHash<QString, QString> saved;
    CDlgLogIn::LoadSavedAccounts(saved);
    // Checked on its own because value() also returns an empty string for an account that is
    // missing.
    ASSERT_TRUE(saved.contains(QStringLiteral("alice")));
    EXPECT_EQ(saved.value(QStringLiteral("alice")), QString());
    QSettings registry(RegistryFile(), QSettings::IniFormat);
    // The password entry exists and is empty, which differs from an entry that was never written.
    EXPECT_TRUE(registry.contains(QStringLiteral("Software/ToviFaxC/UserInfo/alice/UsrPassword")));
    EXPECT_EQ(registry.value(QStringLiteral("Software/ToviFaxC/UserInfo/alice/UsrPassword")).toString(), QString());
}

// The server refused the log-on a reconnection sent by itself: the user hears why and, at his word,
// logs on again in the dialog, for the account whose database is open (the account fixed).
TEST_F(LogInTest, ARefusedReLogOnIsToldAndOffersTheDialogForTheSameAccount)
{
    ASSERT_TRUE(OpenAlicesDatabaseLoggedOff());
    const QString told = FillUiText(LoadUiString(40620), {QStringLiteral("密码错误")});

    // No: offline it stays, and the connection with it.
    CServer::m_bAllowAutoConnect = true;
    m_yesNoAnswer = IDNO;
    CDlgLogIn::OfferLogOnAgain(nullptr, 3);
    EXPECT_EQ(m_boxes, QStringList{told});
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_FALSE(CServer::m_bAllowAutoConnect);

    // Yes: the dialog for alice; the log-on with the password the server holds.
    m_boxes.clear();
    m_yesNoAnswer = IDYES;
    m_nextReply = LoginReply(0);
    bool fixed = false;
    // This has to be arranged before OfferLogOnAgain, which does not return until the dialog is
    // closed. The state of the fields is kept in fixed and checked afterwards, when the dialog may
    // be gone.
    OnNextModal<CDlgLogIn>([&fixed](CDlgLogIn* dialog) {
        auto* account = Item<QComboBox>(dialog, 1002);
        // For a re-log-on the account is filled in and locked, as is 1220, the button that forgets
        // an account, and the last button reads 取消 where a first log-on has 退出.
        fixed = account->currentText() == QStringLiteral("alice") && !account->isEnabled()
                && !Item<QPushButton>(dialog, 1220)->isEnabled()
                && Item<QPushButton>(dialog, IDCANCEL)->text() == QStringLiteral("取消");
        LogOnOnceConnected(dialog, QStringLiteral("right pw"));
    });
    CDlgLogIn::OfferLogOnAgain(nullptr, 3);
    EXPECT_TRUE(fixed) << "the account is the logged-on user's and cannot be changed";
    // Just the question was shown: the log-on that followed brought no further box.
    EXPECT_EQ(m_boxes, QStringList{told});
    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_FALSE(CServer::IsOffline());
    EXPECT_TRUE(CServer::m_bAllowAutoConnect);
    // Static state is put back to offline, since it would reach the next test.
    CServer::m_bLogin = false;
    CServer::SetLogMode(LOGIN_OFFLINE);
}

TEST_F(LogInTest, ASuccessWithoutAUserRecordLeavesTheDialogOpenForAnotherTry)
{
    CDlgLogIn dialog;
    dialog.show();
    // A success code whose user record is missing, then one whose record is cut short.
    const Bytes whole = LoginReply(0);
    // The first reply has code 1 and no record. The second keeps 9 bytes: 4 for the version, 1 for
    // the result and 4 of the record, which therefore breaks off early. Both codes count as
    // success, so the box is about the missing user and not about a refusal.
    for (const Bytes& reply : {LoginReply(1), Bytes(whole.begin(), whole.begin() + 9)}) {
        m_boxes.clear();
        m_nextReply = reply;
        Type(dialog, QStringLiteral("alice"), QStringLiteral("right pw"));
        ClickOk(dialog);
        ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
        EXPECT_EQ(m_boxes, QStringList{QStringLiteral("服务器的登录应答缺少用户信息，无法登录。")});
        // Gives a wrongly accepted dialog the time to close before it is checked.
        QTest::qWait(20);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog waits for another try";
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_FALSE(CServer::m_bLogin);
        EXPECT_FALSE(QFile::exists(RegistryFile())) << "a failed log-on saves nothing";
    }

    m_boxes.clear();
    m_nextReply = whole;
    // Nothing is typed again: the dialog kept the account and the password through the failed
    // tries.
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(CServer::m_bLogin);
}

TEST_F(LogInTest, ANewerClientRequiredStartsTheUpdateProgramOnlyWhenTheUserAgrees)
{
    QStringList started;
    // Starts are recorded as one line of program and arguments, and nothing is run. Returning true
    // tells the dialog that the start succeeded.
    SetProgramStarter([&started](const QString& program, const QStringList& arguments) {
        started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return true;
    });
    CDlgLogIn dialog;
    dialog.show();
    // No comes first because it leaves the dialog open for the second round; Yes closes it.
    for (int answer : {IDNO, IDYES}) {
        m_boxes.clear();
        m_yesNoAnswer = answer;
        m_nextReply = LoginReply(18, 0x04010200);
        Type(dialog, QStringLiteral("bob"), QStringLiteral("pw"));
        ClickOk(dialog);
        ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); })) << answer;
        if (answer == IDNO) {
            QTest::qWait(20);
            EXPECT_TRUE(started.isEmpty());
            EXPECT_TRUE(dialog.isVisible()) << "No leaves the dialog open";
        }
    }
    EXPECT_TRUE(PumpUntil([&dialog] { return !dialog.isVisible(); })) << "Yes ends the client";
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Exactly one start, from the client's own folder and with the single argument 1, although the
    // question was asked twice.
    EXPECT_EQ(started, QStringList{QDir(GetModuleDir()).filePath(QStringLiteral("Freshen")) + QStringLiteral(" 1")});
    EXPECT_FALSE(CServer::m_bLogin);
    // The starter refers to a local list, so it has to be removed before the test returns.
    SetProgramStarter(nullptr);
}

// The real update program, copied beside stand-ins of the programs it starts afterwards, is run
// with what the dialog starts: it fetches the signed package from the server's update service
// and unpacks it into its folder.
TEST_F(LogInTest, TheUpdateProgramStartedForANewerClientAppliesTheServersPackage)
{
    QTemporaryDir programDir;
    ASSERT_TRUE(programDir.isValid());
    const QString freshen = programDir.filePath(QStringLiteral("Freshen"));
    // The program unpacks into the folder it lies in, so a copy in a temporary folder keeps the
    // build's own files as they are.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FRESHEN_PROGRAM), freshen));
    for (const char* standIn : {"Storemend", "ToviFaxC"}) {
        QFile script(programDir.filePath(QLatin1String(standIn)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const UpdateSigner::KeyPair keys = UpdateSigner::GenerateKeyPair();
    // The package is checked against the public key in the program's folder, so the key of this
    // pair has to lie there before the program runs.
    ASSERT_TRUE(UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(programDir.path()), keys.publicKey, true));
    QTemporaryDir scratch;
    const QString zip = scratch.filePath(QStringLiteral("package.zip"));
    ASSERT_TRUE(WriteTestZip(zip, {{"lib/new.txt", "newer client"}}));
    QFile zipFile(zip);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    // The trailer is made over the zip's bytes alone and then appended to them. The size given to
    // the service is taken afterwards and so counts the trailer too.
    QByteArray package = zipFile.readAll();
    package += UpdateSigner::MakeTrailer(package, keys.privateKey);
    TestUpdateService service({int32_t(package.size()), 2, package});
    // The update program is a process of its own and does not share the test's objects; this file
    // is how it learns the address and port of the test's update service.
    QFile preferences(UpdateSettings::PreferencesPath());
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n");
    preferences.close();

    int exitCode = -1;
    // The dialog names the program in the client's folder, which is checked, but the copy is run.
    // The starter waits for it to finish, so the exit code is known before the dialog closes.
    SetProgramStarter([&](const QString& program, const QStringList& arguments) {
        EXPECT_EQ(program, QDir(GetModuleDir()).filePath(QStringLiteral("Freshen")));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(freshen, arguments);
        if (!process.waitForFinished(30000))
            process.kill();
        // Waits once more so that a killed process has ended before its status is read. A crash or
        // a kill leaves -1, which the check for 0 below reports.
        process.waitForFinished();
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return true;
    });
    m_yesNoAnswer = IDYES;
    m_nextReply = LoginReply(18, 0x04010200);
    CDlgLogIn dialog;
    dialog.show();
    Type(dialog, QStringLiteral("bob"), QStringLiteral("pw"));
    ClickOk(dialog);
    // The limit of 40 seconds is longer than the 30 the starter may wait for the program, so a
    // slow run is reported by its exit code.
    EXPECT_TRUE(PumpUntil([&dialog] { return !dialog.isVisible(); }, 40000));
    SetProgramStarter(nullptr);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(service.Requests(), QByteArray("\x01", 1));
    QFile unpacked(programDir.filePath(QStringLiteral("lib/new.txt")));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), QByteArray("newer client"));
}

TEST_F(LogInTest, ResultCodesAndInputChecks)
{
    struct Case {
        const char* account;
        const char* password;
        int result;          // -1: no request goes out
        const char* message;
    };
    // The cases lie on both sides of the limits: three blanks count as no characters, 21
    // characters are refused for account and password, and the account of 20 letters is sent and
    // gets the server's answer 2. The last case shows the required 0x04010200 as 4.1.2.
    const Case cases[] = {
        {"   ", "pw", -1, "用户名必须≥1个字符≤20个字符。"},
        {"abcdefghijklmnopqrstu", "pw", -1, "用户名必须≥1个字符≤20个字符。"},
        {"bob", "", -1, "密码必须≥1个字符≤20个字符。"},
        {"bob", "123456789012345678901", -1, "密码必须≥1个字符≤20个字符。"},
        {"abcdefghijklmnopqrst", "pw", 2, "用户名不存在。"},
        {"bob", "pw", 4, "该用户已登录"},
        {"bob", "pw", 14, "该用户未启用"},
        {"bob", "pw", 15, "域用户名或密码错误"},
        {"bob", "pw", 16, "已经达到同时允许登录的用户数上限。"},
        {"bob", "pw", 17, "客户端的版本过低，请升级到最新版本。"},
        {"bob", "pw", 18, "登陆客户端需要的版本为:4.1.2，你当前使用的客户端版本为:3.7.0，是否升级到最新版本？"},
    };
    CDlgLogIn dialog;
    dialog.show();
    for (const Case& c : cases) {
        m_boxes.clear();
        // For -1 the cast gives 255, a reply that is never fetched because the input check stops
        // the log-on first.
        m_nextReply = LoginReply(uint8_t(c.result), 0x04010200);
        Type(dialog, QString::fromUtf8(c.account), QString::fromUtf8(c.password));
        ClickOk(dialog);
        ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); })) << c.result;
        EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8(c.message)}) << c.result;
        // One dialog serves all cases, which works as long as each refusal leaves it open. For
        // code 18 the default answer No does that.
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_FALSE(CServer::m_bLogin);
}

TEST_F(LogInTest, OfflineLogOnComparesTheStoredDigest)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("carol")));
    UserInfo_s user;
    user.SUserID = 9;
    user.LoginID = QStringLiteral("carol");
    // Stored in upper case whatever MD5String returns, and the right password below still has to
    // match.
    user.SPassWord = MD5String(QStringLiteral("secret")).toUpper();
    ASSERT_TRUE(CDBUser::AddLocalUser(user));

    CDlgLogIn dialog;
    dialog.show();
    auto* mode = Item<QComboBox>(&dialog, 1005);
    // Mode 1 is the offline log-on. The signal is emitted by hand because setCurrentIndex does not
    // send activated.
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_FALSE(CServer::m_bAllowAutoConnect);
    // No database was made for this account, so it is reported as unknown, even though carol's
    // password is typed.
    Type(dialog, QStringLiteral("nobody"), QStringLiteral("secret"));
    ClickOk(dialog);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("用户名不存在。")});
    m_boxes.clear();
    // One capital letter gives another digest, so the password is compared with its case.
    Type(dialog, QStringLiteral("carol"), QStringLiteral("Secret"));
    ClickOk(dialog);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("密码错误")});
    m_boxes.clear();
    Type(dialog, QStringLiteral("carol"), QStringLiteral("secret"));
    ClickOk(dialog);
    EXPECT_TRUE(m_boxes.isEmpty());
    // No pumping is needed: the offline log-on is decided within the click, from the local
    // database alone.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(CServer::IsOffline());
    EXPECT_EQ(CServer::GetUserInfo().SUserID, 9);
    // No request went to the server.
    for (const auto& frame : m_server.Frames())
        EXPECT_NE(frame.opcode, 129);
}

TEST_F(LogInTest, CancelEndsTheDialogAndClearingForgetsAnAccount)
{
    // QSettings takes a slash as the separator of groups, so an account name with one has to be
    // saved in a form that reads back as a single name.
    ASSERT_TRUE(CDlgLogIn::SaveAccount(QStringLiteral("dave/x"), QStringLiteral("pw"), false, nullptr));
    ASSERT_TRUE(CDlgLogIn::SaveAccount(QStringLiteral("erin"), QStringLiteral("pw2"), true, nullptr));
    CDlgLogIn dialog;
    dialog.show();
    auto* accounts = Item<QComboBox>(&dialog, 1002);
    ASSERT_EQ(accounts->count(), 2);
    // Looked up by name because the saved accounts come in a QHash, which keeps no order.
    const int dave = accounts->findText(QStringLiteral("dave/x"));
    ASSERT_GE(dave, 0);
    accounts->setCurrentIndex(dave);
    emit accounts->activated(dave);
    EXPECT_TRUE(Item<QLineEdit>(&dialog, 1003)->text().isEmpty()) << "the password was not saved";
    // Forgets the chosen account only: dave/x leaves the list and the file, its name stays in the
    // edit field, and erin keeps her password.
    QTest::mouseClick(Item<QPushButton>(&dialog, 1220), Qt::LeftButton);
    EXPECT_EQ(accounts->count(), 1);
    EXPECT_EQ(accounts->currentText(), QStringLiteral("dave/x"));
    QHash<QString, QString> saved;
    CDlgLogIn::LoadSavedAccounts(saved);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.value(QStringLiteral("erin")), QStringLiteral("pw2"));

    QTest::mouseClick(Item<QPushButton>(&dialog, IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(CServer::m_bLogin);
}

// The file is small enough to stay in the writer's buffer: the disk refuses it at the last flush,
// where the saved accounts used to be left an empty file.
TEST_F(LogInTest, SavedAccountsTheDiskRefusesStayAsTheyWereAndTheUserLearnsWhy)
{
    // A missing file gives a text of its own, so that it cannot pass for an empty one in the
    // comparisons.
    const auto readRegistry = [this] {
        QFile file(RegistryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // EFBIG is the error a write beyond the process's file size limit returns, so its system text
    // is the reason the user should read.
    const QString full = QString::fromLocal8Bit(strerror(EFBIG));
    QString reason;
    ASSERT_TRUE(CDlgLogIn::SaveAccount(QStringLiteral("dave"), QStringLiteral("pw"), true, &reason)) << qPrintable(reason);
    ASSERT_TRUE(CDlgLogIn::SaveAccount(QStringLiteral("erin"), QStringLiteral("pw2"), true, &reason));
    const QByteArray before = readRegistry();
    ASSERT_TRUE(before.contains("erin"));
    {
        // With a limit of 0 not a single byte can be added to a file. The earlier content survives
        // only if it is not given up before the new one is completely written.
        FileSizeLimit limit(0);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(CDlgLogIn::SaveAccount(QStringLiteral("frank"), QStringLiteral("pw3"), true, &reason));
    }
    EXPECT_EQ(reason, full);
    EXPECT_EQ(readRegistry(), before);

    CDlgLogIn dialog;
    dialog.show();
    auto* accounts = Item<QComboBox>(&dialog, 1002);
    ASSERT_EQ(accounts->count(), 2);
    accounts->setCurrentIndex(accounts->findText(QStringLiteral("erin")));
    {
        FileSizeLimit limit(0);
        ASSERT_TRUE(limit.Active());
        // Forgetting an account also rewrites the file, so it meets the same refusal; the message
        // names the file and the reason.
        QTest::mouseClick(Item<QPushButton>(&dialog, 1220), Qt::LeftButton);
    }
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(40403).arg(RegistryFile(), full)});
    EXPECT_EQ(readRegistry(), before);
    // The account stays in the list as well, since the file still has it and the next start would
    // offer it again.
    EXPECT_EQ(accounts->count(), 2) << "the list offers what the file holds";
    QHash<QString, QString> saved;
    CDlgLogIn::LoadSavedAccounts(saved);
    EXPECT_EQ(saved.value(QStringLiteral("erin")), QStringLiteral("pw2"));
    EXPECT_EQ(saved.size(), 2);
}

TEST_F(LogInTest, DomainModeFillsTheAccountAndSendsPasswordAndDomain)
{
    CDlgLogIn dialog;
    dialog.show();
    // Both fields are filled first to show that choosing the domain mode replaces the account and
    // empties the password.
    Type(dialog, QStringLiteral("typed"), QStringLiteral("typed pw"));
    auto* mode = Item<QComboBox>(&dialog, 1005);
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    QString name, domain;
    // The expected values are asked of the system, so the test does not depend on the user it runs
    // as.
    ASSERT_TRUE(GetCurrentAccountName(name, domain));
    EXPECT_EQ(Item<QComboBox>(&dialog, 1002)->currentText(), name);
    EXPECT_EQ(Item<QLineEdit>(&dialog, 1241)->text(), domain);
    EXPECT_TRUE(Item<QLineEdit>(&dialog, 1003)->text().isEmpty());
    EXPECT_TRUE(Item<QLineEdit>(&dialog, 1241)->isEnabled());
    Type(dialog, QStringLiteral("u1"), QStringLiteral("pw"));
    auto* domainEdit = Item<QLineEdit>(&dialog, 1241);
    domainEdit->clear();
    ClickOk(dialog);
    // An empty domain is reported with the text of the password check; the focus, which moves to
    // the domain field, shows which field is meant.
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("密码必须≥1个字符≤20个字符。")});
    // A field gets the focus only in an active window, and without a window manager the dialog may
    // not become active, so that case is let through.
    EXPECT_TRUE(domainEdit->hasFocus() || !dialog.isActiveWindow());
    m_boxes.clear();
    QTest::keyClicks(domainEdit, QStringLiteral("CORP"));
    m_nextReply = LoginReply(15);
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("域用户名或密码错误")});
}

TEST_F(LogInTest, TheServerSettingsReconnectToTheEnteredServer)
{
    TestFaxServer other;
    CDlgLogIn dialog;
    dialog.show();
    auto* settings = Item<QPushButton>(&dialog, 1215);
    ASSERT_TRUE(settings->isVisible() && settings->isEnabled());
    // Arranged before the click, because the click does not return until the settings dialog is
    // closed. Button "1" confirms and "2" cancels.
    OnNextModal<CDlgConfig>([&other](CDlgConfig* config) {
        config->findChild<QSpinBox*>(QStringLiteral("1212"))->setValue(other.Port());
        QTest::mouseClick(config->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(GetPreferences()->m_nServerPort, other.Port());
    EXPECT_EQ(GetPreferences()->m_strServerAddress, QStringLiteral("127.0.0.1"));
    // Both conditions are needed: IsConnected alone could still speak of the earlier connection,
    // and the other server could have accepted a client the library does not yet count as
    // connected.
    EXPECT_TRUE(PumpUntil([&other] { return other.IsClientConnected() && IsConnected(); }))
        << "the dialog connects to the server just entered";

    // Cancel changes nothing and connects nowhere else.
    const int accepts = other.AcceptCount();
    OnNextModal<CDlgConfig>([](CDlgConfig* config) {
        // Port 1 differs from the one in use, so taking it over in spite of the cancel would show
        // in the preferences.
        config->findChild<QSpinBox*>(QStringLiteral("1212"))->setValue(1);
        QTest::mouseClick(config->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(GetPreferences()->m_nServerPort, other.Port());
    // A new connection would take a moment to arrive, so the count is compared after a wait.
    QTest::qWait(50);
    EXPECT_EQ(other.AcceptCount(), accepts);
    EXPECT_TRUE(IsConnected());
}

// 注册 hands the registration page to the desktop's opener; with no browser to take it the user
// is told, instead of nothing happening.
TEST_F(LogInTest, RegisterOpensThePageOrSaysWhyItDidNot)
{
    FakeProgram opener(QStringLiteral("xdg-open"));
    ASSERT_TRUE(opener.IsValid());
    // Exit status 3 is how xdg-open reports that it found no program for the task, which the
    // message puts into words.
    opener.SetExitStatus(3);
    CDlgLogIn dialog;
    dialog.show();
    QTest::mouseClick(Item<QPushButton>(&dialog, 1218), Qt::LeftButton);
    // The opener is a process of its own and its exit status comes later, so the box has to be
    // waited for.
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    ASSERT_EQ(opener.Runs().size(), 1u);
    EXPECT_EQ(opener.Runs()[0], QStringList{LoadUiString(1959)});
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("没有打开网页 %1。\n原因：xdg-open 没有找到可以打开网页的程序（浏览器）")
                                       .arg(LoadUiString(1959))});
}

// The connection ends before the log-on's answer came: the dialog says so and stays for another
// try, which is answered.
TEST_F(LogInTest, ALogOnLostWithItsConnectionIsToldAndCanBeSentAgain)
{
    CDlgLogIn dialog;
    dialog.show();
    // Instead of answering, the server drops the client on the log-on request, so the dialog is
    // left waiting for an answer that cannot come.
    m_server.SetFrameHook([](TestFaxServer& server, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 129)
            server.CloseClient();
    });
    Type(dialog, QStringLiteral("alice"), QStringLiteral("right pw"));
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(40649)});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(CServer::m_bLogin);

    m_boxes.clear();
    m_nextReply = LoginReply(0);
    // The answering hook is back in place before the next request; with the earlier one that
    // request would lose its connection as well.
    m_server.SetFrameHook([this](TestFaxServer& server, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 129)
            server.SendFrame(130, m_nextReply);
    });
    // The client connects again by itself, which takes longer than an answer, hence the limit of 5
    // seconds. Clicking sooner would find no connection.
    ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }, 5000));
    ClickOk(dialog);
    ASSERT_TRUE(PumpUntil([&dialog] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(CServer::m_bLogin);
    CServer::m_bLogin = false;
}

TEST_F(LogInTest, NotConnectedMeansMessage1758)
{
    CloseConnect();
    CDlgLogIn dialog;
    dialog.show();
    Type(dialog, QStringLiteral("alice"), QStringLiteral("pw"));
    ClickOk(dialog);
    // The box is there when the click returns: without a connection nothing is sent and no answer
    // is waited for.
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("连接服务器失败。")});
}

} // namespace

// After a password change whose answer was lost the server may hold the new password: a re-log-on
// refused for a wrong password says so, and the user logs on with the new one. Any other refusal,
// or none in doubt, is told as it stands; a log-on in the dialog tells which password holds.
TEST_F(LogInTest, ARefusedReLogOnAfterAPasswordChangeLeftUnansweredSaysTheNewPasswordMayHold)
{
    ASSERT_TRUE(OpenAlicesDatabaseLoggedOff());
    const QString wrongPassword = QStringLiteral("密码错误");
    const QString mayHold = FillUiText(LoadUiString(40627), {wrongPassword});
    // Makes sure the text really speaks of the new password; otherwise the comparisons below would
    // only compare one loaded string with itself.
    ASSERT_TRUE(mayHold.contains(QStringLiteral("新密码")));
    // The special text needs both conditions, a change in doubt and result 3. With either one
    // missing the plain reason is told.
    const struct Case {
        bool inDoubt;
        int result;
        QString reason;
    } cases[] = {
        {true, 3, mayHold},
        {false, 3, wrongPassword},
        {true, 2, LoadUiString(1760)},
    };
    // No keeps the loop to the question alone, so no dialog opens between the cases.
    m_yesNoAnswer = IDNO;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + (c.inDoubt ? " in doubt" : ""));
        m_boxes.clear();
        SetPasswordChangeInDoubt(c.inDoubt);
        CDlgLogIn::OfferLogOnAgain(nullptr, c.result);
        EXPECT_EQ(m_boxes, QStringList{FillUiText(LoadUiString(40620), {c.reason})});
    }

    // Logged on in the dialog: the password typed is the one the server holds.
    SetPasswordChangeInDoubt(true);
    m_boxes.clear();
    m_yesNoAnswer = IDYES;
    m_nextReply = LoginReply(0);
    OnNextModal<CDlgLogIn>([](CDlgLogIn* dialog) { LogOnOnceConnected(dialog, QStringLiteral("new pw")); });
    CDlgLogIn::OfferLogOnAgain(nullptr, 3);
    EXPECT_TRUE(CServer::m_bLogin);
    // A log-on that succeeds settles which password holds, so the doubt has to be cleared, or a
    // later refusal would be explained wrongly.
    EXPECT_FALSE(IsPasswordChangeInDoubt());
    CServer::m_bLogin = false;
    CServer::SetLogMode(LOGIN_OFFLINE);
}

// A command that needs the server while the user is offline: the user hears so and is offered the
// log-on; declined, the client stays offline and keeps no connection.
TEST_F(LogInTest, OfflineACommandThatNeedsTheServerOffersTheLogOn)
{
    ASSERT_TRUE(OpenAlicesDatabaseLoggedOff());
    CServer::SetLogMode(LOGIN_OFFLINE);
    CServer::m_bAllowAutoConnect = true;
    // CanAskServerOrWarn reaches the dialog through this registered function, which is how a
    // command can offer the log-on without knowing the dialog.
    SetLogOnOffer(CDlgLogIn::OfferLogOnOffline);
    m_yesNoAnswer = IDNO;
    EXPECT_FALSE(CanAskServerOrWarn(nullptr));
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(40628)});
    EXPECT_FALSE(CServer::m_bAllowAutoConnect);
    EXPECT_TRUE(CServer::IsOffline());

    // Taken: logged on, the command goes on.
    m_boxes.clear();
    m_yesNoAnswer = IDYES;
    m_nextReply = LoginReply(0);
    // Set up before the command is tried: CanAskServerOrWarn runs the dialog itself and returns
    // true only once the log-on is done.
    OnNextModal<CDlgLogIn>([](CDlgLogIn* dialog) { LogOnOnceConnected(dialog, QStringLiteral("right pw")); });
    // The main window hears of the log-on, so that its name pane no longer says offline.
    std::vector<unsigned int> mainMessages;
    // Registered as the main window before the log-on, since the message is sent while it happens.
    // The handler collects all messages and the check looks for one of them, so others may come as
    // well.
    const WndHandle mainWnd = RegisterMsgTarget(nullptr, [&mainMessages](unsigned int msg, WParam, LParam) {
        mainMessages.push_back(msg);
        return LResult(0);
    });
    SetMainWnd(mainWnd);
    EXPECT_TRUE(CanAskServerOrWarn(nullptr));
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(40628)});
    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_NE(std::find(mainMessages.begin(), mainMessages.end(), 0x869u), mainMessages.end());
    // The target stops being the main window before it is unregistered, so no message can go to a
    // handle that is gone; its handler writes to a local vector.
    SetMainWnd(0);
    UnregisterMsgTarget(mainWnd);
    SetLogOnOffer(nullptr);
    CServer::m_bLogin = false;
    CServer::SetLogMode(LOGIN_OFFLINE);
}
