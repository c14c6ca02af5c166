#include "AppMessageBox.h"
#include "CDlgLogIn.h"
#include "CMainFrame.h"
#include "SaveScreen.h"
#include "CServer.h"
#include "CToviFaxCApp.h"
#include "CommonDigest.h"
#include "Linkwork.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "TestTagRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs action on the log-on dialog as soon as the start-up shows it.
void WhenLogOnShows(const std::function<void(CDlgLogIn*)>& action)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<CDlgLogIn*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start(20);
}

void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Home() + QStringLiteral("/config"));
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_boxes.append(text);
            return IDOK;
        });
    }
    void TearDown() override { MsgBox::setHandler(nullptr); }

    static QString Home() { return qEnvironmentVariable("TOVIFAX_HOME"); }
    static QString IniPath() { return Home() + QStringLiteral("/Preferences.ini"); }
    QStringList m_boxes;
};

TEST_F(StartupTest, CancelAtLogOnEndsTheProgramAndWritesTheSettings)
{
    CToviFaxCApp app(QString{});
    WhenLogOnShows([](CDlgLogIn* dialog) { Click(dialog, IDCANCEL); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_FALSE(QFile::exists(IniPath())) << "settings reach the file only at exit";
    EXPECT_TRUE(QDir(Home()).exists(QStringLiteral("Data/Advertisement")));
    EXPECT_TRUE(QDir(Home()).exists(QStringLiteral("Temp/FaxPic")));
    app.ExitInstance();
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp"))) << "the private temporary folder goes at exit";
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("[General]\nRWLogin=1\n")) << content.constData();
    EXPECT_TRUE(content.contains("Language=2052\n"));
    EXPECT_TRUE(content.contains("[Server]\nAddress=127.0.0.1\nTCPPort=61188\nUDPPort=61189\n"));
}

TEST_F(StartupTest, SecondStartEndsWithoutTouchingTheSettings)
{
    // The first start, still in its log-on dialog, holds the lock and takes no hand-over yet.
    CSingleInstance first(CSingleInstance::DefaultKey());
    ASSERT_TRUE(first.TryAcquire());
    CToviFaxCApp second(QStringLiteral("/F:/tmp/a.tif /N:123"));
    EXPECT_FALSE(second.InitInstance());
    second.ExitInstance();
    EXPECT_FALSE(QFile::exists(IniPath()));
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp")));
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Data")));
}

TEST_F(StartupTest, LogOnAgainstTheServerThenOrderlyEnd)
{
    TestFaxServer server;
    server.SetFrameHook([](TestFaxServer& s, const TestFaxServer::Frame& frame) {
        if (frame.opcode != 129)
            return;
        TestFaxServer::Bytes body;
        TestFaxServer::PutUInt32(body, 0x03070000);
        body.push_back(0);
        TestTagRecord().Int(48, 5).Text(49, "demo").Text(50, MD5String(QStringLiteral("demo")).toStdString()).AppendTo(body);
        TestFaxServer::PutUInt32(body, 0x03070000);
        s.SendFrame(130, body);
    });
    {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\nTCPPort=%1\n").arg(server.Port()).toUtf8());
    }
    CToviFaxCApp app(QString{});
    WhenLogOnShows([](CDlgLogIn* dialog) {
        QTimer* waiter = new QTimer(dialog);
        QObject::connect(waiter, &QTimer::timeout, [dialog, waiter] {
            if (!IsConnected())
                return;
            waiter->stop();
            dialog->findChild<QComboBox*>(QStringLiteral("1002"))->setEditText(QStringLiteral("demo"));
            dialog->findChild<QLineEdit*>(QStringLiteral("1003"))->setText(QStringLiteral("demo"));
            Click(dialog, IDOK);
        });
        waiter->start(20);
    });
    ASSERT_TRUE(app.InitInstance()) << "the main window takes over after the log-on";
    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_EQ(CServer::GetUserInfo().LoginID, QStringLiteral("demo"));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("ToviFaxQuillane")));
    EXPECT_EQ(frame->StatusPaneText(0), QStringLiteral("姓名: %1").arg(CServer::GetUserInfo().SUserName));
    SaveScreen(frame, QStringLiteral("CMainFrame"));
    app.ExitInstance();
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(IsConnected());
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(QStringLiteral("TCPPort=%1\n").arg(server.Port()).toUtf8()));
}

TEST_F(StartupTest, TheProgramStartedTwiceEndsTheSecondWithoutASetting)
{
    {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nLanguage=2052\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(CLIENT_PROGRAM), {});
    // The first start made its folders once it held the lock; it now waits in its log-on dialog.
    ASSERT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(CLIENT_PROGRAM), {QStringLiteral("/F:/tmp/a.tif")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[General]\nLanguage=2052\n"));
    first.kill();
    first.waitForFinished();
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

TEST_F(StartupTest, HelpMenuCommands)
{
    CToviFaxCApp app(QString{});
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "Open");
    app.OnHomePage();
    app.OnProductInfo();
    app.OnContactUs();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(recorder.urls[2].scheme(), QStringLiteral("mailto"));

    ASSERT_FALSE(QFile::exists(CToviFaxCApp::HelpFilePath()));
    app.OnHelp();
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("无法打开帮助文件，请检查帮助文件是否存在。")});
}

} // namespace

#include "StartupTest.moc"
