// A program folder copied out of the build, as an installation or an update's copy makes one, runs
// the library and modules that lie in it, and runs with the build tree gone: the programs look in
// their own folder first. The build tree is hidden under an empty filesystem for the copy's runs
// (in the test's own mount namespace), as if it had been moved away.
#include "CDaoDatabase.h"
#include "DaoSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

const QString kBuildFolder = QStringLiteral(PROGRAM_FOLDER);
const QString kBuildTree = QStringLiteral(BUILD_TREE);

// An empty filesystem over a folder while it lives.
class HiddenFolder {
public:
    explicit HiddenFolder(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~HiddenFolder()
    {
        if (m_error.isEmpty())
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    HiddenFolder(const HiddenFolder&) = delete;
    HiddenFolder& operator=(const HiddenFolder&) = delete;
    // Empty once the folder is hidden.
    QString Error() const { return m_error; }

private:
    QByteArray m_folder;
    QString m_error;
};

// The program folder of the build without the build's own files (objects, archives, generated
// sources): the programs, their libraries and modules, and the files beside them.
bool CopyProgramFolder(const QString& to)
{
    const QDir from(kBuildFolder);
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files)) {
        if (entry.suffix() == QLatin1String("a") || entry.suffix() == QLatin1String("cmake"))
            continue;
        if (!QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    const QString languages = QStringLiteral("/Languages");
    if (!QDir().mkpath(to + languages))
        return false;
    for (const QFileInfo& entry : QDir(kBuildFolder + languages).entryInfoList(QDir::Files)) {
        if (!QFile::copy(entry.filePath(), to + languages + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return true;
}

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun Start(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Where the loader finds libLinkwork.so for a program, told by the loader itself without running
// the program (what ldd asks it).
QString LoadedLinkwork(const QString& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const ProgramRun run = Start(program, environment);
    const QRegularExpression line(QStringLiteral("^\\s*libLinkwork\\.so => (\\S+) "),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(run.out));
    return match.hasMatch() ? QFileInfo(match.captured(1)).canonicalFilePath() : QString();
}

// The files whose start code the loader ran in a run of the program (every library it loaded at
// the start and every module opened later), from the loader's own trace.
QStringList Initialised(const QByteArray& trace)
{
    QStringList files;
    const QRegularExpression line(QStringLiteral("calling init: (\\S+)"));
    for (auto match = line.globalMatch(QString::fromLocal8Bit(trace)); match.hasNext();)
        files << QFileInfo(match.next().captured(1)).canonicalFilePath();
    return files;
}

const char* const kPrograms[] = {"ToviFaxC", "ToviImage", "Freshen", "Updater", "Storemend"};

} // namespace

// Each program of the build's folder loads the library beside it, not the one it was linked with.
TEST(ProgramFolderTest, TheBuildsProgramsLoadTheLibraryBesideThem)
{
    const QString beside = QFileInfo(kBuildFolder + QStringLiteral("/libLinkwork.so")).canonicalFilePath();
    ASSERT_FALSE(beside.isEmpty()) << "no libLinkwork.so in " << qPrintable(kBuildFolder);
    for (const char* name : kPrograms) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadedLinkwork(kBuildFolder + QLatin1Char('/') + QLatin1String(name)).toStdString(), beside.toStdString());
    }
}

// A copy of the folder, with the build tree out of reach: every program loads the copy's library,
// and Storemend runs whole, migrating a user's database with the copy's library and nothing of the
// build tree.
TEST(ProgramFolderTest, ACopiedFolderRunsItsOwnLibraryWithoutTheBuildTree)
{
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    ASSERT_TRUE(CopyProgramFolder(copy.path()));
    ASSERT_FALSE(kBuildTree.startsWith(copy.path()) || copy.path().startsWith(kBuildTree));
    const QString home = qEnvironmentVariable("TOVIFAX_HOME");
    ASSERT_FALSE(home.startsWith(kBuildTree));

    // An older user database, written while this test still reaches the build's modules.
    const QString alice = home + QStringLiteral("/Users/alice/user.kq");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(alice).absolutePath()));
    {
        CDaoDatabase db;
        db.Create(alice, DaoSettings::DatabasePassword());
        db.Execute("create table TCAudit(RecID INTEGER PRIMARY KEY AUTOINCREMENT, FaxID integer, Remark text);");
        db.Execute("create table TCLocalUser(SUserID integer, LoginID text);");
        db.Close();
    }

    ProgramRun storemend;
    {
        HiddenFolder hidden(kBuildTree);
        ASSERT_EQ(hidden.Error().toStdString(), "");
        ASSERT_FALSE(QFileInfo::exists(kBuildFolder + QStringLiteral("/libLinkwork.so")));

        const QString library = QFileInfo(copy.path() + QStringLiteral("/libLinkwork.so")).canonicalFilePath();
        for (const char* name : kPrograms) {
            SCOPED_TRACE(name);
            EXPECT_EQ(LoadedLinkwork(copy.path() + QLatin1Char('/') + QLatin1String(name)).toStdString(), library.toStdString());
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        storemend = Start(copy.path() + QStringLiteral("/Storemend"), environment);
        EXPECT_EQ(storemend.exitCode, 0) << storemend.err.right(2000).constData();
        const QStringList initialised = Initialised(storemend.err);
        EXPECT_TRUE(initialised.contains(library)) << qPrintable(initialised.join(QLatin1Char('\n')));
        for (const QString& file : initialised)
            EXPECT_FALSE(file.startsWith(kBuildTree)) << qPrintable(file);
    }

    CDaoDatabase db;
    db.Open(alice, DaoSettings::DatabasePassword());
    ASSERT_TRUE(db.IsOpen());
    QStringList columns;
    for (const DaoColumn& column : db.GetColumns("TCLocalUser"))
        columns << QString::fromStdString(column.name);
    EXPECT_TRUE(columns.contains(QStringLiteral("Groups"))) << qPrintable(columns.join(QLatin1Char(' ')));
}
