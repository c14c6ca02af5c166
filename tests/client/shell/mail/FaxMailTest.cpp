/*
 * Checks that faxes are handed to the desktop's mail program and that sound recordings are told
 * from page images. A fake xdg-email records the arguments of each run and ends with a chosen
 * status, while a message box handler collects what the user would read. One mailer, box list and
 * failure counter serve the whole first test, so the expected counts build up from step to step.
 */
#include "FakeProgram.h"
#include "FaxMail.h"
#include "MsgBox.h"
#include "TestPump.h"
#include "UiString.h"
#include "WaveFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE leaves the function it stands in: a failed open ends this
// helper, not the calling test.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FaxMailTest, MailGoesToTheMailProgramWithTheFilesAttached)
{
    FakeProgram mailer(QStringLiteral("xdg-email"));
    ASSERT_TRUE(mailer.IsValid());
    std::vector<QString> boxes;
    MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        boxes.push_back(text);
        return IDOK;
    });
    int failures = 0;
    const auto failed = [&failures] { ++failures; };
    QWidget owner;
    // A refused request answers false and leaves the failure callback alone, as the zero count
    // further down confirms.
    EXPECT_FALSE(SendFaxMailAsync(&owner, {}, QStringLiteral("subject"), failed)) << "no file, no mail";
    EXPECT_FALSE(SendFaxMailAsync(nullptr, {QStringLiteral("/tmp/a.tif")}, QStringLiteral("subject"), failed));
    ASSERT_TRUE(SendFaxMailAsync(&owner, {QStringLiteral("/tmp/a b.tif"), QStringLiteral("/tmp/--c.pdf")},
                                 QStringLiteral("传真 $(rm) 'x'"), failed));
    ASSERT_TRUE(PumpUntil([&mailer] { return mailer.Runs().size() == 1; }));
    EXPECT_EQ(mailer.Runs()[0], QStringList({QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                             QStringLiteral("传真 $(rm) 'x'"), QStringLiteral("--attach"),
                                             QStringLiteral("/tmp/a b.tif"), QStringLiteral("--attach"),
                                             QStringLiteral("/tmp/--c.pdf")}))
        << "each text is one argument, never read by a shell";

    // xdg-email refuses "--subject" without a text: an empty subject is left out.
    ASSERT_TRUE(SendFaxMailAsync(&owner, {QStringLiteral("/tmp/a.tif")}, QString(), failed));
    ASSERT_TRUE(PumpUntil([&mailer] { return mailer.Runs().size() == 2; }));
    EXPECT_EQ(mailer.Runs()[1], QStringList({QStringLiteral("--utf8"), QStringLiteral("--attach"), QStringLiteral("/tmp/a.tif")}));
    // A run may be recorded before its end is handled, so pumping on gives a wrong failure report
    // time to show.
    PumpFor(50);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(boxes.empty()) << "a run that worked says nothing";

    // A mail program that reports failure (xdg-email finds none: status 3), and one that is not
    // there at all: the user is told and the caller hears of it.
    mailer.SetExitStatus(3);
    ASSERT_TRUE(SendFaxMailAsync(&owner, {QStringLiteral("/tmp/a.tif")}, QString(), failed));
    ASSERT_TRUE(PumpUntil([&boxes] { return boxes.size() == 1; }));
    EXPECT_EQ(failures, 1);
    // With no program to start, the call still returns true; the failure comes later, taking both
    // counts from 1 to 2.
    mailer.Remove();
    ASSERT_TRUE(SendFaxMailAsync(&owner, {QStringLiteral("/tmp/a.tif")}, QString(), failed));
    ASSERT_TRUE(PumpUntil([&boxes] { return boxes.size() == 2; }));
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(boxes, (std::vector<QString>(2, LoadUiString(40211))));
    MsgBox::setHandler({});
}

TEST(FaxMailTest, WaveRecordingsAreToldFromFaxPages)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    const QString tif = dir.filePath(QStringLiteral("page.tif"));
    Write(wav, WaveFile::PcmSilence(1));
    // The length 8 is given because the header holds zero bytes; without it the array would end
    // after three characters. The padding makes the file 72 bytes.
    Write(tif, QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, 0));
    EXPECT_TRUE(IsWaveAudioFile(wav));
    EXPECT_FALSE(IsWaveAudioFile(tif));
    EXPECT_FALSE(IsWaveAudioFile(dir.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(IsWaveAudioFile(QString()));
}

} // namespace
