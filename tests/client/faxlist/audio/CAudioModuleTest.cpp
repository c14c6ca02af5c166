// The desktop's audio is a module of its own: a process has not loaded Qt Multimedia until it
// makes its first player, and the players made from the module work.
#include "CAudioModule.h"
#include "LazyLibrary.h"
#include "CSoundPlayer.h"
#include "CVoicePlayer.h"
#include "WaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool Mapped(const char* object)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(object);
}

TEST(CAudioModuleTest, QtMultimediaLoadsWithTheFirstPlayerOnly)
{
    ASSERT_FALSE(Mapped("libQt6Multimedia")) << "nothing has played yet";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(WaveFile::Write(voice, 2));
    const std::unique_ptr<CVoicePlayer> player = CVoicePlayer::Create();
    ASSERT_TRUE(player);
    EXPECT_TRUE(Mapped("libQt6Multimedia"));
    ASSERT_TRUE(player->Open(voice));
    int h = -1, m = -1, s = -1;
    player->GetLength(h, m, s);
    EXPECT_EQ(h * 3600 + m * 60 + s, 2);

    const std::unique_ptr<CSoundPlayer> sound = CSoundPlayer::Create();
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->Open(voice));
}

// One place only: beside the program, or the folder a test program names (the build's, here).
TEST(CAudioModuleTest, TheModuleIsLookedForInOnePlaceOnly)
{
    const QStringList candidates = CAudioModule::Candidates();
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(QFileInfo(candidates[0]).fileName(), QStringLiteral("tovifax_audio.so"));
    EXPECT_TRUE(QFile::exists(candidates[0])) << candidates[0].toStdString();
    EXPECT_TRUE(CAudioModule::Resolve("TovifaxCreateVoicePlayer"));
    EXPECT_FALSE(CAudioModule::Resolve("NoSuchFunction"));
    const QString built = QFileInfo(candidates[0]).path();
    LazyLibrary::SetModuleFolder(QString());
    EXPECT_EQ(CAudioModule::Candidates(),
              QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/tovifax_audio.so")});
    LazyLibrary::SetModuleFolder(built);
}

} // namespace
