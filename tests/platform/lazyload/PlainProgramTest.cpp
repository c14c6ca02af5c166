// A plain program with no application object ciphers through the library as any program does:
// the cipher module is looked for beside the binary whose code loads it (libLinkwork.so, or the
// program that has the cipher code linked in), and nowhere else, not beside the program when the
// library loads it nor in the working folder; a missing one is named in the log and in the
// failure the program gets.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kModule = QStringLiteral("tovifax_crypto.so");

enum class Program { Linkwork, Static };
enum Where { BesideLibrary = 1, BesideProgram = 2, InWorkingFolder = 4 };

struct Layout {
    const char* name;
    Program program;
    int modules;      // where copies of the cipher module lie
    bool ciphers;     // whether the program ciphers
    const char* expectedModule; // the module looked for, relative to the layout's root
};

// bin/ holds the program, lib/ the library (the program finds it there), work/ is the folder the
// program runs in.
const Layout kLayouts[] = {
    {"LibraryWithTheModuleBesideIt", Program::Linkwork, BesideLibrary, true, "lib/tovifax_crypto.so"},
    {"LibraryWithTheModuleElsewhere", Program::Linkwork, BesideProgram | InWorkingFolder, false, "lib/tovifax_crypto.so"},
    {"ProgramWithTheModuleBesideIt", Program::Static, BesideProgram, true, "bin/tovifax_crypto.so"},
    {"ProgramWithTheModuleElsewhere", Program::Static, BesideLibrary | InWorkingFolder, false, "bin/tovifax_crypto.so"},
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class PlainProgram : public ::testing::TestWithParam<Layout> {};

void Copy(const QString& from, const QString& to)
{
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
    QFile::setPermissions(to, QFile::permissions(from));
}

// The line of the program's log that starts so; empty when there is none.
QString LogLine(const QString& log, const QString& start)
{
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.startsWith(start))
            return line;
    return QString();
}

TEST_P(PlainProgram, FindsTheCipherModuleBesideTheBinaryThatLoadsItOnly)
{
    const Layout& layout = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(QFileInfo(dir.path()).canonicalFilePath());
    for (const char* sub : {"bin", "lib", "work"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
    const QString source = layout.program == Program::Linkwork ? QStringLiteral(PLAIN_LINKWORK_PROGRAM)
                                                               : QStringLiteral(PLAIN_STATIC_PROGRAM);
    const QString program = root.filePath(QStringLiteral("bin/plain"));
    Copy(source, program);
    Copy(QStringLiteral(LINKWORK_LIBRARY), root.filePath(QStringLiteral("lib/libLinkwork.so")));
    if (layout.modules & BesideLibrary)
        Copy(QStringLiteral(CIPHER_MODULE), root.filePath(QStringLiteral("lib/") + kModule));
    if (layout.modules & BesideProgram)
        Copy(QStringLiteral(CIPHER_MODULE), root.filePath(QStringLiteral("bin/") + kModule));
    if (layout.modules & InWorkingFolder)
        Copy(QStringLiteral(CIPHER_MODULE), root.filePath(QStringLiteral("work/") + kModule));

    QProcess run;
    run.setWorkingDirectory(root.filePath(QStringLiteral("work")));
    run.start(program, {root.filePath(QStringLiteral("work"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    const QString expected = root.filePath(QString::fromLatin1(layout.expectedModule));
    if (layout.ciphers) {
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(out.toStdString(), "ciphered\n");
        return;
    }
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 1) << out.toStdString();
    // The log names the module it looked for; so does the failure the program got.
    EXPECT_TRUE(LogLine(err, QStringLiteral("The cipher module tovifax_crypto.so cannot be used: ")).contains(expected))
        << err.toStdString();
    EXPECT_TRUE(LogLine(err, QStringLiteral("EncryptText failed: ")).contains(expected)) << err.toStdString();
}

// A module of another build, found where it belongs but without the functions the library takes
// from it, is named in the log and in the failure with the first function it lacks, as a module
// that is missing is named.
TEST(PlainProgramModule, AModuleWithoutAFunctionIsNamedWithThatFunction)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(QFileInfo(dir.path()).canonicalFilePath());
    for (const char* sub : {"bin", "lib"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
    const QString program = root.filePath(QStringLiteral("bin/plain"));
    const QString module = root.filePath(QStringLiteral("lib/") + kModule);
    Copy(QStringLiteral(PLAIN_LINKWORK_PROGRAM), program);
    Copy(QStringLiteral(LINKWORK_LIBRARY), root.filePath(QStringLiteral("lib/libLinkwork.so")));
    Copy(QStringLiteral(PARTIAL_MODULE), module);

    QProcess run;
    run.setWorkingDirectory(root.path());
    run.start(program, {root.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 1);
    for (const char* start : {"The cipher module tovifax_crypto.so cannot be used: ", "EncryptText failed: "}) {
        const QString line = LogLine(err, QString::fromLatin1(start));
        EXPECT_TRUE(line.contains(module)) << err.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("\"TovifaxSha1InitState\""))) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlainProgram, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
