// The watch on the user's printer folder, alone and as the client wires it: a fax printed on the
// virtual printer goes to the compose window created last, or to a new one.
#include "CMainFrame.h"
#include "CPrinterWatch.h"
#include "CSpoolprefs.h"
#include "CToviFaxCDoc.h"
#include "FaxComposeServices.h"
#include "MainFrameServices.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString UserName()
{
    const passwd* account = ::getpwuid(::geteuid());
    return account ? QFile::decodeName(account->pw_name) : QString();
}

// Puts a file in place the way the printer's backend does: written aside, then renamed in.
bool Arrive(const QString& path)
{
    const QString aside = QFileInfo(path).path() + QStringLiteral("/.job-aside");
    QFile file(aside);
    if (!file.open(QIODevice::WriteOnly) || file.write("II*\0fax", 7) != 7 || !file.flush())
        return false;
    file.close();
    return ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0;
}

class PrinterWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_images = m_dir.filePath(QStringLiteral("printer/images"));
        CSpoolprefs prefs(QStringLiteral("ToviPrinter"));
        prefs.SetImageFilePath(m_images);
        ASSERT_TRUE(prefs.Save());
    }
    QString UserFolder() const { return m_images + QLatin1Char('/') + UserName(); }

    QTemporaryDir m_dir;
    QString m_images;
};

// Before the first job neither folder exists: the watch waits above them. Only whole new fax
// files are announced, each once; hidden work files and other files are not.
TEST_F(PrinterWatchTest, AnnouncesEachNewFaxFileOnce)
{
    CPrinterWatch watch;
    EXPECT_EQ(watch.Folder(), UserFolder());
    QSignalSpy arrived(&watch, &CPrinterWatch::FileArrived);
    ASSERT_TRUE(QDir().mkpath(UserFolder() + QStringLiteral("/.job-123456")));
    const QString first = UserFolder() + QStringLiteral("/20261215093000--17.tif");
    ASSERT_TRUE(Arrive(first));
    ASSERT_TRUE(arrived.wait(5000) || arrived.size() > 0);
    QTest::qWait(200);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived.takeFirst().at(0).toString(), first);

    for (const char* other : {"/notes.txt", "/.partial.tif"}) {
        QFile file(UserFolder() + QLatin1String(other));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString second = UserFolder() + QStringLiteral("/20261215093100--4.tif");
    ASSERT_TRUE(Arrive(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() > 0; }, 5000));
    QTest::qWait(200);
    ASSERT_EQ(arrived.size(), 1) << "the text file, the hidden file and the work folder are passed over";
    EXPECT_EQ(arrived.takeFirst().at(0).toString(), second);

    // A name that went and came again is a new fax.
    ASSERT_TRUE(QFile::remove(first));
    QTest::qWait(200);
    ASSERT_TRUE(Arrive(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() > 0; }, 5000));
    EXPECT_EQ(arrived.takeFirst().at(0).toString(), first);
}

// Files printed before the client started are not opened; a folder named by no settings is not
// watched at all.
TEST_F(PrinterWatchTest, EarlierFilesAndMissingSettingsOpenNothing)
{
    ASSERT_TRUE(QDir().mkpath(UserFolder()));
    ASSERT_TRUE(Arrive(UserFolder() + QStringLiteral("/20261214080000--1.tif")));
    CPrinterWatch watch;
    QSignalSpy arrived(&watch, &CPrinterWatch::FileArrived);
    const QString fresh = UserFolder() + QStringLiteral("/20261215080000--2.tif");
    ASSERT_TRUE(Arrive(fresh));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() > 0; }, 5000));
    QTest::qWait(200);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived.at(0).at(0).toString(), fresh);

    for (const QString& folder : {QString(), QStringLiteral("relative/images")}) {
        {
            CSpoolprefs prefs(QStringLiteral("ToviPrinter"));
            prefs.SetImageFilePath(folder);
            ASSERT_TRUE(prefs.Save());
        }
        CPrinterWatch unset;
        EXPECT_TRUE(unset.Folder().isEmpty());
    }
}

// The account the watch runs as in the next test, and a way back: as root the test plays both the
// printer's backend (root) and a user without rights to the folder the backend makes; as a user
// it makes the folder unreadable for itself instead.
class AsUser {
public:
    AsUser() : m_root(::geteuid() == 0)
    {
        const passwd* nobody = m_root ? ::getpwnam("nobody") : nullptr;
        m_user = nobody ? nobody->pw_uid : ::geteuid();
    }
    ~AsUser() { Backend(); }
    bool Root() const { return m_root; }
    uid_t User() const { return m_user; }
    void Backend()
    {
        if (m_root) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    void Client()
    {
        if (m_root) {
            EXPECT_EQ(::seteuid(m_user), 0);
        }
    }

private:
    bool m_root;
    uid_t m_user;
};

// Lets any account pass through the path and read what lies there (the test's own folders are
// private): only adds the read and search bits of the group and of others, never takes one away
// (the user keeps root's groups).
void OpenToAll(const QString& path)
{
    for (QString at = path; at != QLatin1String("/"); at = QFileInfo(at).path()) {
        struct stat info {};
        const QByteArray name = QFile::encodeName(at);
        if (::stat(name.constData(), &info) == 0)
            ::chmod(name.constData(), (info.st_mode & 07777) | (S_ISDIR(info.st_mode) ? 0055 : 0044));
    }
}

// The backend makes the user's folder as root and hands it over a moment later: the watch, which
// cannot read the folder in between, waits for it and takes the first print.
TEST_F(PrinterWatchTest, AUserFolderMadeByRootAndHandedOverLaterIsWatched)
{
    AsUser as;
    ASSERT_TRUE(QDir().mkpath(m_images));
    OpenToAll(m_images);
    OpenToAll(CSpoolprefs::SettingsFolder() + QStringLiteral("/ToviPrinter.conf"));
    as.Client();
    std::unique_ptr<CPrinterWatch> watch = std::make_unique<CPrinterWatch>();
    const QString folder = watch->Folder();
    QSignalSpy arrived(watch.get(), &CPrinterWatch::FileArrived);
    QTest::qWait(100);

    as.Backend();
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), as.Root() ? 0700 : 0), 0);
    as.Client();
    // The watch sees the folder and cannot read it yet.
    QTest::qWait(700);
    EXPECT_TRUE(arrived.isEmpty());

    as.Backend();
    if (as.Root()) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), as.User(), gid_t(-1)), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const QString first = folder + QStringLiteral("/20261215110000--1.tif");
    ASSERT_TRUE(Arrive(first));
    as.Client();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000)) << "the first print is lost";
    EXPECT_EQ(arrived.takeFirst().at(0).toString(), first);

    // And every later print.
    as.Backend();
    const QString second = folder + QStringLiteral("/20261215110100--2.tif");
    ASSERT_TRUE(Arrive(second));
    as.Client();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000));
    EXPECT_EQ(arrived.takeFirst().at(0).toString(), second);
    watch.reset();
    as.Backend();
}

// As the client wires it: the first printed fax opens a new compose window holding it; later ones
// go to the compose window created last, which is raised (0x857), also when an older one exists.
TEST_F(PrinterWatchTest, PrintedFaxGoesToTheNewestComposeWindowOrANewOne)
{
    struct Pane {
        std::unique_ptr<QObject> owner = std::make_unique<QObject>();
        WndHandle handle = 0;
        std::vector<std::pair<unsigned int, QString>> received;
    };
    std::vector<std::unique_ptr<Pane>> panes;
    FaxComposeServices& compose = GetFaxComposeServices();
    compose.createFaxNewFrame = [&panes] {
        panes.push_back(std::make_unique<Pane>());
        Pane* pane = panes.back().get();
        pane->handle = RegisterMsgTarget(pane->owner.get(), [pane](unsigned int msg, WParam w, LParam) {
            pane->received.emplace_back(msg, *reinterpret_cast<const QString*>(w));
            return LResult(0);
        });
        return pane->handle;
    };
    // The compose window's part hands a file to the window created last.
    GetMainFrameServices().addFileToOpenCompose = [&panes](const QString& file) {
        if (panes.empty())
            return false;
        QString path = file;
        SendMessage(panes.back()->handle, WM_FAXNEW_ADDFILERAISE, WParam(&path));
        return true;
    };
    {
        CMainFrame frame;
        CToviFaxCDoc doc(&frame);
        CPrinterWatch watch;
        QObject::connect(&watch, &CPrinterWatch::FileArrived, &frame,
                         [&frame](const QString& path) { frame.OpenFilesInCompose(QStringList{path}); });

        ASSERT_TRUE(QDir().mkpath(UserFolder()));
        const QString first = UserFolder() + QStringLiteral("/20261215100000--1.tif");
        ASSERT_TRUE(Arrive(first));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panes.empty(); }, 5000));
        ASSERT_EQ(panes.size(), 1u);
        using Received = std::vector<std::pair<unsigned int, QString>>;
        EXPECT_EQ(panes[0]->received, (Received{{WM_FAXNEW_ADDFILE, first}}));

        frame.OnCommand(CToviFaxCDoc::ID_NEW_FAX);
        ASSERT_EQ(panes.size(), 2u);
        const QString second = UserFolder() + QStringLiteral("/20261215100100--2.tif");
        ASSERT_TRUE(Arrive(second));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panes[1]->received.empty(); }, 5000));
        EXPECT_EQ(panes[1]->received, (Received{{WM_FAXNEW_ADDFILERAISE, second}}));
        EXPECT_EQ(panes[0]->received.size(), 1u) << "the older window gets nothing";
        EXPECT_EQ(panes.size(), 2u);
        EXPECT_TRUE(g_arrCmdFiles.isEmpty());
        frame.OnClose();
    }
    compose.createFaxNewFrame = nullptr;
    GetMainFrameServices().addFileToOpenCompose = nullptr;
}

} // namespace
