// The Updater program itself, copied into a program folder of its own and started as the client
// starts it when it exits after the online update: from that folder, with no arguments. Its
// message boxes are answered as a user at the desktop would answer them.
#include "CommonPaths.h"
#include "TestProgramRun.h"
#include "UpdateSettings.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class UpdaterProgramTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROGRAM), Program("Updater")));
        QDir().mkpath(GetDataDir());
        QFile preferences(UpdateSettings::PreferencesPath());
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write("[Update]\nServerUrl=" + m_server.Url("").toUtf8() + "\n");
    }
    bool RunUpdater() { return m_run.Run(Program("Updater"), {}); }

    TestProgramRun m_run;
};

TEST_F(UpdaterProgramTest, TheSignedListsFilesArePutInPlaceAndTheProgramEndsAfterItsMessage)
{
    WriteProgramFile("bin/tool", "tool old");
    ASSERT_TRUE(QFile::setPermissions(Program("bin/tool"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    WriteProgramFile("same.txt", "same");
    const QByteArray tool = Deflated("tool new"), added = Deflated("added"), updater = Deflated("the next Updater");
    Publish(ListXml({{"bin/tool", "tool.z", Sha1("tool new"), tool.size()},
                     {"lib/added.txt", "added.z", Sha1("added"), added.size()},
                     {"same.txt", "same.z", Sha1("same"), 4},
                     // The running program itself: its file is replaced by a rename, which the run survives.
                     {"Updater", "Updater.z", Sha1("the next Updater"), updater.size()}}),
            m_keys.privateKey);
    Offer("tool.z", tool);
    Offer("added.z", added);
    Offer("Updater.z", updater);

    // A package that a killed Freshen left in the data folder goes; other files stay.
    for (const char* name : {"20260101120000--7.zip", "notes.txt"}) {
        QFile file(GetDataDir() + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    EXPECT_TRUE(RunUpdater());
    EXPECT_EQ(m_run.Boxes(), QStringList({"提示|下载完成。"}));
    EXPECT_FALSE(QFile::exists(GetDataDir() + QStringLiteral("20260101120000--7.zip")));
    EXPECT_TRUE(QFile::exists(GetDataDir() + QStringLiteral("notes.txt")));
    EXPECT_EQ(FileRequests(), QList<QByteArray>({"Updater.z", "added.z", "tool.z"}));
    EXPECT_EQ(ProgramFile("bin/tool"), QByteArray("tool new"));
    EXPECT_TRUE(QFile::permissions(Program("bin/tool")) & QFileDevice::ExeOwner);
    EXPECT_EQ(ProgramFile("lib/added.txt"), QByteArray("added"));
    EXPECT_EQ(ProgramFile("same.txt"), QByteArray("same"));
    EXPECT_EQ(ProgramFile("Updater"), QByteArray("the next Updater"));
    EXPECT_TRUE(Downloads().isEmpty());
    EXPECT_TRUE(QFile::exists(GetDataDir() + QStringLiteral("TempUpdate.xml")));
}

TEST_F(UpdaterProgramTest, AListWithoutThePublishersSignatureChangesNothing)
{
    WriteProgramFile("bin/tool", "tool old");
    const UpdateSigner::KeyPair other = UpdateSigner::GenerateKeyPair();
    Publish(ListXml({{"bin/tool", "tool.z", Sha1("tool new"), 10}}), other.privateKey);
    Offer("tool.z", Deflated("tool new"));

    EXPECT_TRUE(RunUpdater());
    EXPECT_EQ(m_run.Boxes(), QStringList({"下载信息|更新列表没有发行者的有效签名，可能已被篡改。未做任何更改。"}));
    EXPECT_TRUE(FileRequests().isEmpty());
    EXPECT_EQ(ProgramFile("bin/tool"), QByteArray("tool old"));
}

} // namespace
