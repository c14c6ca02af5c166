#include "CheckedSettings.h"
#include "FileRightsBindRoot.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The rights of the owner, the group and others, not those Qt reports for the user running it.
const QFileDevice::Permissions kOwnerGroupOther(0x7077);

class CheckedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("Registry.ini");
    }

    // A file as QSettings leaves it, with a value of a type this program never stores.
    void WriteOldFile()
    {
        QSettings settings(m_path, QSettings::IniFormat);
        settings.setValue("Software/ToviFaxC/UserInfo/demo/UsrAccount", "demo");
        settings.setValue("Software/ToviFaxC/UserInfo/demo/UsrPassword", "c2VjcmV0");
        settings.setValue("Software/ToviFaxC/UserInfo/demo2/UsrAccount", "demo2");
        settings.setValue("Window/Place", QRect(1, 2, 3, 4));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(CheckedSettingsTest, ChangesAreWrittenAtCommitAndOthersStayAsTheyStood)
{
    WriteOldFile();
    const QByteArray oldPlace = "Place=@Rect(1 2 3 4)";
    ASSERT_TRUE(ReadAll(m_path).contains(oldPlace));

    CheckedSettings settings(m_path);
    EXPECT_EQ(settings.value("Software/ToviFaxC/UserInfo/demo/UsrAccount").toString(), "demo");
    EXPECT_EQ(settings.childGroups("/Software/ToviFaxC/UserInfo/"), (QStringList{"demo", "demo2"}));
    settings.setValue("Software/ToviFaxC/UserInfo/demo3/UsrAccount", "demo3");
    settings.setValue("Software/ToviFaxC/UserInfo/demo3/UsrPassword", QString());
    settings.remove("Software/ToviFaxC/UserInfo/demo");
    EXPECT_EQ(settings.childGroups("Software/ToviFaxC/UserInfo"), (QStringList{"demo2", "demo3"}));
    EXPECT_EQ(settings.value("Software/ToviFaxC/UserInfo/demo/UsrPassword", "gone").toString(), "gone");
    // Nothing is written before the commit.
    EXPECT_FALSE(ReadAll(m_path).contains("demo3"));

    // Another program's change in between stays.
    {
        QSettings other(m_path, QSettings::IniFormat);
        other.setValue("Software/ToviFaxC/ToviFaxC/BaseColor", 42);
    }
    QString reason;
    ASSERT_TRUE(settings.sync(&reason)) << qPrintable(reason);

    const QSettings read(m_path, QSettings::IniFormat);
    EXPECT_EQ(read.allKeys(), (QStringList{"Software/ToviFaxC/ToviFaxC/BaseColor",
                                           "Software/ToviFaxC/UserInfo/demo2/UsrAccount",
                                           "Software/ToviFaxC/UserInfo/demo3/UsrAccount",
                                           "Software/ToviFaxC/UserInfo/demo3/UsrPassword", "Window/Place"}));
    EXPECT_EQ(read.value("Software/ToviFaxC/UserInfo/demo3/UsrPassword", "none").toString(), QString());
    EXPECT_EQ(read.value("Software/ToviFaxC/ToviFaxC/BaseColor").toInt(), 42);
    EXPECT_EQ(read.value("Software/ToviFaxC/UserInfo/demo3/UsrAccount").toString(), "demo3");
    // A value of a type read here as text is written back as it stood.
    EXPECT_TRUE(ReadAll(m_path).contains(oldPlace));
    EXPECT_EQ(read.value("Window/Place").toRect(), QRect(1, 2, 3, 4));
}

// Small enough to stay in the writer's buffer: the refusal comes at the last flush, as on a full
// disk, where QSettings' own write leaves an empty file and says nothing.
TEST_F(CheckedSettingsTest, AWriteTheDiskRefusesLeavesTheOldFileWholeAndSaysWhy)
{
    WriteOldFile();
    const QByteArray old = ReadAll(m_path);
    CheckedSettings settings(m_path);
    settings.setValue("Software/ToviFaxC/UserInfo/demo3/UsrAccount", QString(400, 'x'));
    QString reason;
    bool written = true;
    {
        FileSizeLimit limit(old.size() + 100);
        ASSERT_TRUE(limit.Active());
        written = settings.sync(&reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(m_path), old);
    EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"Registry.ini"});

    // The change is still there to be written once there is room.
    ASSERT_TRUE(settings.sync(&reason)) << qPrintable(reason);
    EXPECT_EQ(QSettings(m_path, QSettings::IniFormat).value("Software/ToviFaxC/UserInfo/demo3/UsrAccount").toString(),
              QString(400, 'x'));
}

TEST_F(CheckedSettingsTest, AFileThatCannotBeReadIsNotWrittenOver)
{
    ASSERT_TRUE(QDir().mkpath(m_path));
    CheckedSettings settings(m_path);
    settings.setValue("key", 1);
    QString reason;
    EXPECT_FALSE(settings.sync(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

// A file its user may write but not read (rights 0200): written with only the changed keys, it
// would lose every other key, so it is left as it stands and the reason is the system's.
TEST_F(CheckedSettingsTest, AFileItsUserMayWriteButNotReadKeepsItsKeys)
{
    WriteOldFile();
    const QByteArray old = ReadAll(m_path);
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    QString reason;
    bool written = true;
    {
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        CheckedSettings settings(m_path);
        settings.setValue("Software/ToviFaxC/UserInfo/demo3/UsrAccount", "demo3");
        written = settings.sync(&reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(reason.toStdString(), std::strerror(EACCES));
    EXPECT_EQ(ReadAll(m_path), old);
    EXPECT_EQ(QFile::permissions(m_path) & kOwnerGroupOther, QFileDevice::WriteOwner);
}

TEST_F(CheckedSettingsTest, TheRightsAskedForAreSetAndOtherwiseAFileKeepsItsOwn)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    {
        CheckedSettings settings(m_path);
        settings.setValue("key", 1);
        ASSERT_TRUE(settings.sync());
    }
    ASSERT_TRUE(QFile::setPermissions(m_path, shared));
    {
        CheckedSettings settings(m_path);
        settings.setValue("key", 2);
        ASSERT_TRUE(settings.sync());
        EXPECT_EQ(QFile::permissions(m_path) & kOwnerGroupOther, shared);
    }
    {
        CheckedSettings settings(m_path);
        settings.setFilePermissions(ownerOnly);
        settings.setValue("key", 3);
        ASSERT_TRUE(settings.sync());
        EXPECT_EQ(QFile::permissions(m_path) & kOwnerGroupOther, ownerOnly);
    }
    ASSERT_TRUE(QFile::remove(m_path));
    CheckedSettings settings(m_path);
    settings.setFilePermissions(ownerOnly);
    settings.setValue("key", 4);
    ASSERT_TRUE(settings.sync());
    EXPECT_EQ(QFile::permissions(m_path) & kOwnerGroupOther, ownerOnly);
}

// Groups come in the order QSettings gives them, that of their names, also when one name starts
// another: the saved accounts "a" and "a-b" are listed so.
TEST_F(CheckedSettingsTest, GroupsAreListedInTheOrderOfTheirNames)
{
    {
        QSettings settings(m_path, QSettings::IniFormat);
        for (const char* name : {"a-b", "a", "a.b", "A", "b"})
            settings.setValue(QString("Users/%1/UsrAccount").arg(name), name);
    }
    const QStringList expected{"A", "a", "a-b", "a.b", "b"};
    EXPECT_EQ(QSettings(m_path, QSettings::IniFormat).childGroups(), QStringList{"Users"});
    QSettings users(m_path, QSettings::IniFormat);
    users.beginGroup("Users");
    ASSERT_EQ(users.childGroups(), expected);
    EXPECT_EQ(CheckedSettings(m_path).childGroups("Users"), expected);
}

TEST_F(CheckedSettingsTest, NoChangeWritesNothing)
{
    CheckedSettings settings(m_path);
    EXPECT_FALSE(settings.value("key").isValid());
    EXPECT_TRUE(settings.sync());
    EXPECT_FALSE(QFile::exists(m_path));
}

} // namespace
