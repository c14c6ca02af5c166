// Presetter run as the set-up runs it, writing into the test's own system configuration folder.
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SettingsFile()
{
    return QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("ToviPrinter.conf"));
}

// Runs Presetter where it can write; it prints nothing and ends with 0.
void RunPresetter(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(PRESETTER_PROGRAM), arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
}

QByteArray ReadSettings()
{
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preset as written, key by key.
QByteArray Preset(const char* resolution, const char* imageFolder, const char* notifyProgram)
{
    return QByteArray("[General]\n") + "AutoOpen=false\n" + "ImageFilePath=" + imageFolder + "\n" + "NotifyAppPath="
           + notifyProgram + "\n" + "PageMode=0\n" + "Resolution=" + resolution + "\n" + "RunNotifyProgram=true\n"
           + "SaveMode=1\n";
}

// The preset as Presetter writes it when run in folder: a relative image folder taken from there.
QByteArray RunIn(const QByteArray& preset, const QString& folder = QDir::currentPath())
{
    QByteArray resolved;
    for (const QByteArray& line : preset.split('\n')) {
        if (line.startsWith("ImageFilePath=") && !line.startsWith("ImageFilePath=/"))
            resolved += "ImageFilePath=" + QFile::encodeName(QDir::cleanPath(folder + '/' + QString::fromUtf8(line.mid(14))));
        else
            resolved += line;
        resolved += '\n';
    }
    resolved.chop(1);
    return resolved;
}

struct PresetCase {
    const char* name;
    QStringList arguments;
    QByteArray expected; // empty: nothing is written
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << c.name;
}

class PresetterTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetterTest, WritesThePresetOrNothing)
{
    const PresetCase& c = GetParam();
    RunPresetter(c.arguments);
    if (c.expected.isEmpty())
        EXPECT_FALSE(QFile::exists(SettingsFile()));
    else
        EXPECT_EQ(ReadSettings(), RunIn(c.expected));
    // Nothing is left beside the settings file.
    const QStringList left = QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, c.expected.isEmpty() ? QStringList() : QStringList{QStringLiteral("ToviPrinter.conf")});
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PresetterTest,
    ::testing::Values(
        PresetCase{"Mode0", {"-S", "img", "-M", "0", "-P", "notify"}, Preset("1", "img", "notify")},
        PresetCase{"Mode1", {"-S", "img", "-M", "1", "-P", "notify"}, Preset("0", "img", "notify")},
        PresetCase{"OtherOrder", {"-P", "notify", "-M", "0", "-S", "img"}, Preset("1", "img", "notify")},
        PresetCase{"ModeFirst", {"-M", "0", "-P", "notify", "-S", "img"}, Preset("1", "img", "notify")},
        PresetCase{"OtherArgumentsSkipped", {"extra", "-M", "0", "-x", "-S", "img", "-P", "notify"},
                   Preset("1", "img", "notify")},
        PresetCase{"LastValueCounts", {"-M", "1", "-S", "old", "-P", "notify", "-M", "0", "-S", "img"},
                   Preset("1", "img", "notify")},
        PresetCase{"FoldersAsTheyStand", {"-M", "0", "-S", "/srv/传真 文件", "-P", "/opt/tovifax/ToviFaxC"},
                   Preset("1", "/srv/传真 文件", "/opt/tovifax/ToviFaxC")},
        PresetCase{"Mode2", {"-S", "img", "-M", "2", "-P", "notify"}, {}},
        PresetCase{"NegativeMode", {"-S", "img", "-M", "-1", "-P", "notify"}, {}},
        PresetCase{"ModeNoNumber", {"-S", "img", "-M", "x", "-P", "notify"}, {}},
        PresetCase{"NoMode", {"-S", "img", "-P", "notify"}, {}},
        PresetCase{"NoImageFolder", {"-M", "0", "-P", "notify"}, {}},
        PresetCase{"NoProgram", {"-M", "0", "-S", "img"}, {}},
        PresetCase{"SwitchLastWithoutValue", {"-S", "img", "-P", "notify", "-M"}, {}},
        PresetCase{"Nothing", {}, {}}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

// A second preset replaces the first whole.
TEST(PresetterFileTest, NewPresetReplacesTheOld)
{
    RunPresetter({"-M", "0", "-S", "first", "-P", "notify"});
    RunPresetter({"-M", "1", "-S", "second", "-P", "notify"});
    EXPECT_EQ(ReadSettings(), RunIn(Preset("0", "second", "notify")));
    // Bad switches leave it as it is.
    RunPresetter({"-M", "3", "-S", "third", "-P", "notify"});
    EXPECT_EQ(ReadSettings(), RunIn(Preset("0", "second", "notify")));
}

// Run with a file-size limit below the file's size, as on a full disk: the new preset stays in the
// writer's buffer and is refused at the last flush. The old preset stays whole and the run says so.
TEST(PresetterFileTest, APresetTheDiskRefusesLeavesTheOldOneAndSaysWhy)
{
    RunPresetter({"-M", "0", "-S", "first", "-P", "notify"});
    QProcess process;
    process.setChildProcessModifier([] { FileSizeLimit::SetInChild(20); });
    process.start(QStringLiteral(PRESETTER_PROGRAM), {"-M", "1", "-S", "second", "-P", "notify"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(SettingsFile())) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << qPrintable(errors);
    EXPECT_EQ(ReadSettings(), RunIn(Preset("1", "first", "notify")));
    EXPECT_EQ(QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ToviPrinter.conf")});
}

// The backend is started by CUPS in a folder of its own and takes only an absolute image folder:
// a relative one is taken from the folder Presetter runs in, cleaned of its steps.
TEST(PresetterFileTest, ARelativeImageFolderIsTakenFromTheFolderItRunsIn)
{
    ASSERT_TRUE(QDir().mkpath(QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("set-up/run"))));
    // As the system names it (the test's folder may lie below a link).
    const QString here = QFileInfo(QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("set-up/run")))
                             .canonicalFilePath();
    const struct {
        const char* given;
        QString written;
    } cases[] = {
        {"relspool", here + "/relspool"},
        {"./a/../spool/", here + "/spool"},
        {".", here},
        {"../传真 文件", QFileInfo(here).path() + QString::fromUtf8("/传真 文件")},
        {"/srv/spool/../fax", "/srv/spool/../fax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        QProcess process;
        process.setWorkingDirectory(here);
        process.start(QStringLiteral(PRESETTER_PROGRAM), {"-M", "1", "-S", QString::fromUtf8(c.given), "-P", "/bin/true"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
        EXPECT_EQ(ReadSettings(), Preset("0", c.written.toUtf8().constData(), "/bin/true"));
    }
}

// Run in a folder that was removed, Presetter cannot tell what a relative folder is relative to:
// it writes nothing, says why and ends with 1. An absolute folder is written all the same.
TEST(PresetterFileTest, ARelativeImageFolderWhereTheRunsFolderIsGoneIsRefused)
{
    RunPresetter({"-M", "0", "-S", "/srv/first", "-P", "notify"});
    const QByteArray gone = QFile::encodeName(QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("gone")));
    for (const char* folder : {"relspool", "/srv/second"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(gone)));
        QProcess process;
        process.setChildProcessModifier([gone] {
            if (::chdir(gone.constData()) != 0 || ::rmdir(gone.constData()) != 0)
                ::_exit(99);
        });
        process.start(QStringLiteral(PRESETTER_PROGRAM), {"-M", "1", "-S", folder, "-P", "notify"});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (folder[0] == '/') {
            EXPECT_EQ(process.exitCode(), 0);
            EXPECT_EQ(ReadSettings(), Preset("0", "/srv/second", "notify"));
            continue;
        }
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(errors, QStringLiteral("Presetter: the image folder relspool is relative, and the folder it is relative "
                                         "to cannot be told: %1\n")
                              .arg(QString::fromLocal8Bit(strerror(ENOENT))));
        EXPECT_EQ(ReadSettings(), Preset("1", "/srv/first", "notify"));
    }
}

// The README's step on a machine where the printer was never set up: no settings folder yet, and a
// set-up that runs with a narrow mask. The folders are made for every account to enter and the
// file for every account to read, since the client and the backend read it as their own users.
TEST(PresetterFileTest, AFreshPrefixGetsItsFoldersAndAFileEveryoneReads)
{
    const QString prefix = QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("fresh"));
    const QString folder = prefix + QStringLiteral("/etc/tovifax");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVIFAX_SYSCONFDIR"), folder);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::umask(077); });
    process.start(QStringLiteral(PRESETTER_PROGRAM), {"-M", "1", "-S", "/var/spool/tovifax-fax", "-P", "/bin/true"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
    for (const QString& made : {prefix, prefix + QStringLiteral("/etc"), folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0) << qPrintable(made);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0755)) << qPrintable(made);
    }
    const QString file = folder + QStringLiteral("/ToviPrinter.conf");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0644));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), Preset("0", "/var/spool/tovifax-fax", "/bin/true"));
}

// A settings folder that cannot be made (a file stands in its way) is named with the reason, and
// the run ends with 1.
TEST(PresetterFileTest, ASettingsFolderThatCannotBeMadeIsNamed)
{
    const QString blocker = QDir(qEnvironmentVariable("TOVIFAX_SYSCONFDIR")).filePath(QStringLiteral("etc"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVIFAX_SYSCONFDIR"), blocker + QStringLiteral("/tovifax"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PRESETTER_PROGRAM), {"-M", "0", "-S", "img", "-P", "notify"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(blocker)) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(strerror(ENOTDIR)))) << qPrintable(errors);
}

} // namespace
