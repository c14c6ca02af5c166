/*
 * Runs each writer of page files under a file size limit that makes its write fail, then checks
 * what is left on disk. Every case is a function that writes one target in a prepared folder and
 * hands back success and a reason. The folder's files are recorded before the limit is set and
 * compared after it is lifted.
 */
#include "CFaxPageTool.h"
#include "CTiffPageDib.h"
#include "DIBSection.h"
#include "FaxPages.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// A file that cannot be opened gives a marker text, so a lost file is not mistaken for an empty
// one.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A writer of page files that replaces target (which exists) in dir; what it writes is small
// enough to stay in the writer's buffer until the last flush. reason gets what the writer names.
struct PageWriterCase {
    const char* name;
    // The test creates this file with filler bytes if the fax pages it writes do not already
    // provide it.
    const char* target;
    // Returns whether the writer reported success, which the test expects to be false.
    std::function<bool(const QDir& dir, const QString& target, QString& reason)> write;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const PageWriterCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tool's call is the argument for done, so it has finished before the body runs and
// GetLastError belongs to that call.
bool ToolStep(CFaxPageTool& tool, bool done, QString& reason)
{
    reason = tool.GetLastError();
    return done;
}

const PageWriterCase kCases[] = {
    {"KeepPages", "fax.tif",
     [](const QDir&, const QString& target, QString& reason) {
         CFaxPageTool tool;
         return ToolStep(tool, tool.KeepPages(target, {1, 3}), reason);
     }},
    {"DeletePages", "fax.tif",
     [](const QDir&, const QString& target, QString& reason) {
         CFaxPageTool tool;
         return ToolStep(tool, tool.DeletePages(target, {2}), reason);
     }},
    {"InsertPagesFront", "fax.tif",
     [](const QDir& dir, const QString& target, QString& reason) {
         CFaxPageTool tool;
         return ToolStep(tool, tool.InsertPagesFront(target, dir.filePath("cover.tif")), reason);
     }},
    {"JoinTiffs", "joined.tif",
     [](const QDir& dir, const QString& target, QString& reason) {
         CFaxPageTool tool;
         return ToolStep(tool, tool.JoinTiffs(target, {dir.filePath("fax.tif"), dir.filePath("cover.tif")}), reason);
     }},
    {"SaveAsPdf", "fax.pdf",
     [](const QDir& dir, const QString& target, QString& reason) {
         CFaxPageTool tool;
         return ToolStep(tool, tool.SaveAsPdf(target, dir.filePath("fax.tif")), reason);
     }},
    {"WritePages", "fax.tif",
     [](const QDir& dir, const QString& target, QString& reason) {
         CFaxPageTool::PageList pages;
         // Loading only reads, so the size limit does not hinder it; the write is what fails.
         return CFaxPageTool::LoadPages(dir.filePath("cover.tif"), IMAGE_FORMAT_TIF, pages)
             && CFaxPageTool::WritePages(target, pages, &reason);
     }},
    {"WriteBmp", "page.bmp",
     [](const QDir&, const QString& target, QString&) {
         // WriteBmp has no way to give a reason, so this case leaves it empty. The picture takes
         // 40 * 3 * 20 = 2400 bytes, well over the limit.
         DIBSection dib;
         dib.Create(40, 20, 24);
         return CTiffPageDib().WriteBmp(target, dib) != 0;
     }},
};

class PageFileRefusedWrite : public ::testing::TestWithParam<PageWriterCase> {};

// The disk refuses the last flush: the writer fails, the file it would have replaced stays whole
// and no temporary file is left; where the writer names a reason, it is the system's.
TEST_P(PageFileRefusedWrite, TheOldFileStaysWholeAndTheReasonIsNamed)
{
    const PageWriterCase& c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    std::vector<QImage> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(FaxPages::MakePage(96, 64, i));
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath("fax.tif"), pages));
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath("cover.tif"), {FaxPages::MakePage(96, 64, 7)}));
    const QString target = dir.filePath(c.target);
    // True for joined.tif, fax.pdf and page.bmp; fax.tif was written above.
    if (!QFile::exists(target)) {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(QByteArray(60, 'o')), 60);
    }
    const QByteArray before = Bytes(target);
    const QStringList files = dir.entryList(QDir::Files);
    QString reason;
    // Starts as true, so only a failure reported by the writer can satisfy the check.
    bool written = true;
    {
        // The limit lives only in this block, so the checks below and the test's own output run
        // without it.
        FileSizeLimit limit(50);
        ASSERT_TRUE(limit.Active());
        written = c.write(dir, target, reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Bytes(target), before);
    EXPECT_EQ(dir.entryList(QDir::Files), files);
    if (std::string(c.name) != "WriteBmp") {
        // The system's text for a file that is too large, in Chinese, so the test relies on that
        // message language.
        EXPECT_EQ(reason, QStringLiteral("文件过大"));
    }
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Writers, PageFileRefusedWrite, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
