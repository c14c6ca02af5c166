#include "FaxMail.h"
#include "ProgramStart.h"
#include "WaveFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FaxMailTest, MailGoesToTheMailProgramWithTheFilesAttached)
{
    QString program;
    QStringList arguments;
    SetProgramStarter([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    QWidget owner;
    EXPECT_FALSE(SendFaxMailAsync(&owner, {}, QStringLiteral("subject"))) << "no file, no mail";
    EXPECT_FALSE(SendFaxMailAsync(nullptr, {QStringLiteral("/tmp/a.tif")}, QStringLiteral("subject")));
    EXPECT_TRUE(program.isEmpty());
    ASSERT_TRUE(SendFaxMailAsync(&owner, {QStringLiteral("/tmp/a b.tif"), QStringLiteral("/tmp/--c.pdf")},
                                 QStringLiteral("传真 $(rm) 'x'")));
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    EXPECT_EQ(arguments, QStringList({QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("传真 $(rm) 'x'"),
                                      QStringLiteral("--attach"), QStringLiteral("/tmp/a b.tif"),
                                      QStringLiteral("--attach"), QStringLiteral("/tmp/--c.pdf")}))
        << "each text is one argument, never read by a shell";
    SetProgramStarter(nullptr);
}

TEST(FaxMailTest, WaveRecordingsAreToldFromFaxPages)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    const QString tif = dir.filePath(QStringLiteral("page.tif"));
    Write(wav, WaveFile::PcmSilence(1));
    Write(tif, QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, 0));
    EXPECT_TRUE(IsWaveAudioFile(wav));
    EXPECT_FALSE(IsWaveAudioFile(tif));
    EXPECT_FALSE(IsWaveAudioFile(dir.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(IsWaveAudioFile(QString()));
}

} // namespace
