// The record export file, byte for byte, and which saved names get it.
#include "CFaxManager.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {
// A file that cannot be opened reads as the text "<missing>", so a comparison with an empty or
// expected content fails visibly instead of taking an absent file for an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The helper returns void because ASSERT_TRUE needs that. A failed open leaves only this helper,
// and the calling test goes on. The bytes are flushed when the QFile goes out of scope, so callers
// can read the file straight after the call.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fields left unset here, such as CutNum, HangupTime and RecTime, must still give an empty line
// each in kLines, so that later fields keep their place. The stored path decides which file's
// bytes follow the lines.
Record_s Sample(const QString& storePath)
{
    Record_s rec;
    rec.Type = QStringLiteral("01");
    rec.Title = QStringLiteral("Invoice 7");
    rec.TargetNum = QStringLiteral("5550100|5550101:12");
    rec.CCNum = QStringLiteral("5550102");
    rec.SendNum = QStringLiteral("5550199");
    rec.PickupTime = QStringLiteral("2026-03-01 10:00:00");
    rec.SendOnTime = true;
    rec.SendTime = QStringLiteral("2026-03-01 10:05:00");
    rec.PageNum = 3;
    rec.EndTime = QStringLiteral("2026-03-01 10:07:00");
    rec.CheckExp = QStringLiteral("U3");
    rec.Status = QStringLiteral("13");
    // A cost is written with six decimals even when it is zero, hence "0.000000" in kLines.
    rec.Cost = 0;
    rec.ResendTime = 2;
    rec.SpaceTime = 60;
    rec.Priority = QStringLiteral("1");
    rec.AuditAlwaysEnable = true;
    // The line break inside the remark is written as it stands. The 30 fields of this record
    // therefore take 31 physical lines, and a reader that counts line breaks would be one off
    // after the remark.
    rec.Remark = QStringLiteral("two\nlines");
    rec.SendCh = -1;
    rec.StorePath = storePath;
    // RecID and FaxID are set although kLines has no place for them: they must not reach the file.
    rec.RecID = 9;
    rec.FaxID = 44;
    return rec;
}

// The 30 lines of Sample, as they must stand in the file.
const QByteArray kLines = "1\n01\nInvoice 7\n5550100|5550101:12\n5550102\n\n\n5550199\n2026-03-01 10:00:00\n\n"
                          "true\n2026-03-01 10:05:00\n\n3\n2026-03-01 10:07:00\nU3\n\n13\n0.000000\n2\n60\n1\n"
                          "false\ntrue\n\n\n\ntwo\nlines\n\n-1\n";
} // namespace

TEST(ExportRecordTest, WritesTheThirtyLinesThenTheStoredBytes)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.tif"));
    QByteArray payload;
    // Since 7 is odd, i * 7 cut to a byte runs through all 256 values in every 256 steps. The
    // payload so holds zero bytes, line feeds and carriage returns, and a copy that stops at a
    // zero or translates line ends would change it.
    for (int i = 0; i < 3000; ++i)
        payload.append(char(i * 7));
    WriteAll(stored, payload);
    const QString target = dir.filePath(QStringLiteral("out.rec"));
    // 10000 bytes are more than the lines and the 3000 payload bytes together, so an export that
    // did not truncate would leave a tail of x.
    WriteAll(target, QByteArray(10000, 'x'));
    ASSERT_TRUE(CFaxManager::ExportRecord(target, Sample(stored)));
    EXPECT_EQ(ReadAll(target), kLines + payload) << "an older, longer file is replaced whole";

    // A missing stored file: the lines alone.
    ASSERT_TRUE(CFaxManager::ExportRecord(target, Sample(dir.filePath(QStringLiteral("gone.tif")))));
    // The target still held the payload from the export before, so this also shows that nothing of
    // it survives. A missing stored file counts as success, not as failure.
    EXPECT_EQ(ReadAll(target), kLines);

    // The export does not create the folders of its target; it returns false when they are absent.
    EXPECT_FALSE(CFaxManager::ExportRecord(dir.filePath(QStringLiteral("no/such/folder/x.rec")), Sample(stored)));
}

TEST(ExportRecordTest, EveryFieldStandsOnItsOwnLine)
{
    // Every field written holds a value of its own, so that two fields written in each other's
    // place change the file; the three flags cannot all differ, so a second record sets them the
    // other way. The fields not written hold values too, which must not appear.
    Record_s rec;
    rec.Type = QStringLiteral("T02");
    rec.Title = QStringLiteral("Title-3");
    rec.TargetNum = QStringLiteral("Target-4");
    rec.CCNum = QStringLiteral("CC-5");
    rec.CutNum = QStringLiteral("Cut-6");
    rec.CopyNum = QStringLiteral("Copy-7");
    rec.SendNum = QStringLiteral("Send-8");
    rec.PickupTime = QStringLiteral("2026-01-09 09:09:09");
    rec.HangupTime = QStringLiteral("2026-01-10 10:10:10");
    rec.SendOnTime = true;
    rec.SendTime = QStringLiteral("2026-01-12 12:12:12");
    rec.RecTime = QStringLiteral("2026-01-13 13:13:13");
    rec.PageNum = 14;
    rec.EndTime = QStringLiteral("2026-01-15 15:15:15");
    rec.CheckExp = QStringLiteral("Check-16");
    rec.BadgeExp = QStringLiteral("Badge-17");
    rec.Status = QStringLiteral("18");
    rec.Cost = 19.25;
    rec.ResendTime = 20;
    rec.SpaceTime = 21;
    rec.Priority = QStringLiteral("P22");
    rec.AutoPrint = false;
    rec.AuditAlwaysEnable = false;
    rec.CostTime = QStringLiteral("CostTime-25");
    rec.CheckTime = QStringLiteral("CheckTime-26");
    rec.RecGenDate = QStringLiteral("Gen-27");
    rec.Remark = QStringLiteral("Remark-28");
    rec.Data = QStringLiteral("Data-29");
    rec.SendCh = 30;
    // Values from 31 up belong to the fields that are not written.
    rec.RecID = 31;
    rec.FolderID = 32;
    rec.FaxID = 33;
    rec.OrderNum = QStringLiteral("Order-34");
    rec.SealExp = QStringLiteral("Seal-35");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("fields.rec"));
    // StorePath is left unset, so no stored bytes follow and the comparison covers the lines
    // alone.
    ASSERT_TRUE(CFaxManager::ExportRecord(target, rec));
    EXPECT_EQ(ReadAll(target), QByteArray("1\n"
                                          "T02\n"
                                          "Title-3\n"
                                          "Target-4\n"
                                          "CC-5\n"
                                          "Cut-6\n"
                                          "Copy-7\n"
                                          "Send-8\n"
                                          "2026-01-09 09:09:09\n"
                                          "2026-01-10 10:10:10\n"
                                          "true\n"
                                          "2026-01-12 12:12:12\n"
                                          "2026-01-13 13:13:13\n"
                                          "14\n"
                                          "2026-01-15 15:15:15\n"
                                          "Check-16\n"
                                          "Badge-17\n"
                                          "18\n"
                                          "19.250000\n"
                                          "20\n"
                                          "21\n"
                                          "P22\n"
                                          "false\n"
                                          "false\n"
                                          "CostTime-25\n"
                                          "CheckTime-26\n"
                                          "Gen-27\n"
                                          "Remark-28\n"
                                          "Data-29\n"
                                          "30\n"));

    rec.SendOnTime = false;
    rec.AutoPrint = true;
    ASSERT_TRUE(CFaxManager::ExportRecord(target, rec));
    const QList<QByteArray> lines = ReadAll(target).split('\n');
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[10], "false") << "SendOnTime";
    EXPECT_EQ(lines[22], "true") << "AutoPrint";
    EXPECT_EQ(lines[23], "false") << "AuditAlwaysEnable";
}

TEST(ExportRecordTest, SaveAsCopiesPagesAndSoundsAndExportsAnythingElse)
{
    QTemporaryDir dir;
    const QString working = dir.filePath(QStringLiteral("working"));
    WriteAll(working, "stored-bytes");
    // The record's stored path is the working file itself, so an export ends with the same
    // "stored-bytes" that a copy consists of.
    Record_s rec = Sample(working);
    enum Written { Copied, Exported, Refused };
    struct Case {
        const char* type;
        const char* name;
        Written written;
    };
    // A fax's pages go under page file names, a voice message under sound file names; any other
    // name gets the record export, and a name of the other kind's type nothing.
    const Case cases[] = {
        {"01", "a.tif", Copied},      {"01", "b.TIF", Copied},    {"01", "c.tiff", Copied},
        {"01", "d.Pdf", Copied},      {"01", "e.wav", Refused},   {"01", "f.txt", Exported},
        {"01", "g", Exported},        {"01", "h.tif.bak", Exported},
        {"02", "i.wav", Copied},      {"02", "j.WAV", Copied},    {"02", "k.tif", Refused},
        {"02", "l.pdf", Refused},     {"02", "m.txt", Exported},
    };
    // The cases show that letter case does not matter and that only the last extension counts:
    // h.tif.bak is exported. A .pdf name receives the working bytes unchanged, so this call makes
    // no PDF out of them.
    for (const Case& c : cases) {
        rec.Type = QString::fromLatin1(c.type);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // A refusal must return false and also leave no file, which the next check looks for. In
        // the export branch, "-1" is SendCh, the last line before the stored bytes.
        EXPECT_EQ(CFaxManager::SaveRecordFileAs(path, working, rec), c.written != Refused) << c.name;
        if (c.written == Refused)
            EXPECT_FALSE(QFile::exists(path)) << c.name;
        else if (c.written == Copied)
            EXPECT_EQ(ReadAll(path), QByteArray("stored-bytes")) << c.name;
        else
            EXPECT_TRUE(ReadAll(path).startsWith("1\n" + QByteArray(c.type) + '\n')
                        && ReadAll(path).endsWith("\n-1\nstored-bytes")) << c.name;
    }
}

// Save As over an older file the disk refuses at its last flush (what is written stays in the
// writer's buffer until then): the save fails with the system's reason and the older file stays
// whole, for the page copy, the PDF copy and the record export alike.
TEST(ExportRecordTest, ASaveTheDiskRefusesLeavesTheOlderFileWholeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString working = dir.filePath(QStringLiteral("working"));
    // The 3000 bytes are meant to exceed the limit of 1000 set below. The text export exceeds it
    // too, because the record's stored path is this same file.
    WriteAll(working, QByteArray(3000, 'w'));
    const Record_s rec = Sample(working);
    const QByteArray older(2000, 'o');
    for (const char* name : {"older.tif", "older.pdf", "older.txt"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteAll(path, older);
        QString reason;
        bool saved = true;
        {
            // The limit lives only in this inner block. It must be gone before the next round
            // writes its 2000 older bytes, which are above it as well.
            FileSizeLimit limit(1000);
            ASSERT_TRUE(limit.Active());
            saved = CFaxManager::SaveRecordFileAs(path, working, rec, &reason);
        }
        EXPECT_FALSE(saved) << name;
        EXPECT_EQ(ReadAll(path), older) << name;
        // The expected text is Chinese for "file too large".
        EXPECT_EQ(reason, QStringLiteral("文件过大")) << name;
    }
    // The listing is sorted by name and must match exactly, so a temporary file left by a failed
    // save would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"older.pdf", "older.tif", "older.txt", "working"}));
}
