// The desktop's voice player on real files: a recording that loads opens with its length known, one
// that cannot be read fails the open.
#include "CVoicePlayer.h"
#include "WaveFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CVoicePlayerTest, ARecordingOpensOnlyOnceItHasLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(WaveFile::Write(voice, 3));
    const std::unique_ptr<CVoicePlayer> player = CVoicePlayer::Create();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->Open(voice));
    int h = -1, m = -1, s = -1;
    player->GetLength(h, m, s);
    EXPECT_EQ(h * 3600 + m * 60 + s, 3) << "the length is known as soon as the open returns";
    EXPECT_FALSE(player->IsPlaying());
}

TEST(CVoicePlayerTest, AnUnreadableRecordingFailsTheOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes; // null: no file at all
    };
    const Case cases[] = {
        {"missing.wav", QByteArray()},
        {"junk.wav", QByteArray(4000, '\x5a')},
        {"cut.wav", WaveFile::PcmSilence(1).left(20)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const std::unique_ptr<CVoicePlayer> player = CVoicePlayer::Create();
        ASSERT_TRUE(player);
        EXPECT_FALSE(player->Open(path)) << c.name;
    }
}

} // namespace
