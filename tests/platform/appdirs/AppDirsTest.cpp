/*
 * Checks where the program finds its own folder and where it keeps its data. A non-empty
 * TOVIFAX_HOME decides the data folder; failing that, the program folder is used when it is
 * writable, and otherwise ToviFax under XDG_DATA_HOME, which is created. The tests change
 * variables shared by the whole process, so each variable is put under an EnvGuard first and
 * restored on leaving the test.
 */
#include "AppDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Restores one environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)),
        m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
private:
    const char* m_name;
    // qgetenv gives an empty array for an unset variable too, so this flag tells the two apart.
    bool m_set;
    QByteArray m_value;
};

} // namespace

TEST(AppDirs, ProgramDirIsTheFolderOfTheRunningExecutable)
{
    const QString dir = AppDirs::programDir();
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(dir.endsWith('/'));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST(AppDirs, DataDirIsTovifaxHomeWhenSet)
{
    EnvGuard guard("TOVIFAX_HOME");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The added slash must be gone from the result.
    qputenv("TOVIFAX_HOME", (tmp.path() + "/").toUtf8());
    EXPECT_EQ(AppDirs::dataDir(), tmp.path());
}

TEST(AppDirs, DataDirWithoutTovifaxHomeIsTheWritableProgramFolderElseXdg)
{
    EnvGuard home("TOVIFAX_HOME");
    EnvGuard xdg("XDG_DATA_HOME");
    QTemporaryDir program, xdgHome;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(xdgHome.isValid());
    qunsetenv("TOVIFAX_HOME");
    qputenv("XDG_DATA_HOME", xdgHome.path().toUtf8());

    EXPECT_EQ(AppDirs::dataDirFor(program.path()), program.path());
    const QString fallback = xdgHome.path() + "/ToviFax";
    EXPECT_EQ(AppDirs::dataDirFor(program.path() + "/missing"), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir()) << "the fallback folder is created";
    EXPECT_EQ(AppDirs::dataDirFor(QString()), fallback);

    qputenv("TOVIFAX_HOME", "");
    EXPECT_EQ(AppDirs::dataDirFor(program.path()), program.path()) << "an empty TOVIFAX_HOME counts as unset";
    qputenv("TOVIFAX_HOME", xdgHome.path().toUtf8());
    EXPECT_EQ(AppDirs::dataDirFor(program.path()), xdgHome.path());
}
