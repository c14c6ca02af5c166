// A program without the audio module beside it: the first player asked for (here the new-fax
// sound's) names the missing module in the user's language, once; no player is made, nothing ends.
#include "CSoundPlayer.h"
#include "CVoicePlayer.h"
#include "LazyLibrary.h"
#include "MsgBox.h"
#include "PartMissing.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(AudioModuleMissing, TheNewFaxSoundNamesTheMissingModuleOnce)
{
    LazyLibrary::SetModuleFolder(QCoreApplication::applicationDirPath());
    QStringList boxes;
    MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes << text;
        return IDOK;
    });
    InstallPartMissingReport();
    EXPECT_FALSE(CSoundPlayer::Create());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, QStringList{PartMissingText(PART_AUDIO_MODULE, QStringLiteral("tovifax_audio.so"))});
    EXPECT_FALSE(CSoundPlayer::Create());
    EXPECT_FALSE(CVoicePlayer::Create());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1) << "said once";
    LazyLibrary::SetMissingReport(nullptr);
    MsgBox::setHandler(nullptr);
}

} // namespace
