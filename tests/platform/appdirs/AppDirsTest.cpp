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
    qputenv("TOVIFAX_HOME", (tmp.path() + "/").toUtf8());
    EXPECT_EQ(AppDirs::dataDir(), tmp.path());
}

TEST(AppDirs, DataDirWithoutTovifaxHomeIsTheWritableProgramFolderOrXdg)
{
    EnvGuard home("TOVIFAX_HOME");
    EnvGuard xdg("XDG_DATA_HOME");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    qunsetenv("TOVIFAX_HOME");
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    const QString program = AppDirs::programDir();
    if (QFileInfo(program).isWritable())
        EXPECT_EQ(AppDirs::dataDir(), program);
    else
        EXPECT_EQ(AppDirs::dataDir(), tmp.path() + "/ToviFax");

    qputenv("TOVIFAX_HOME", "");
    EXPECT_NE(AppDirs::dataDir(), QString()) << "an empty TOVIFAX_HOME counts as unset";
}
