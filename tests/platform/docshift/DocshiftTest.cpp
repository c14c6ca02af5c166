#include "CDocshift.h"
#include "CxImage.h"
#include "FaxPages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <hpdf.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace {

// A name with blanks, quotes, a leading '-', a '%' and a command substitution: it converts as it
// stands, and no shell ever sees it (the substitution would make the file "pwned").
const QString kAwkwardBase = QStringLiteral("-a 'q' \"d\" 100%d $(touch pwned)");

// A document of two A4 pages with text on each.
bool WritePdf(const QString& path)
{
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf)
        return false;
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", nullptr);
    for (const char* text : {"Page one", "Page two"}) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, 40);
        HPDF_Page_TextOut(page, 60, 700, text);
        HPDF_Page_EndText(page);
    }
    const bool ok = HPDF_SaveToFile(pdf, QFile::encodeName(path).constData()) == HPDF_OK;
    HPDF_Free(pdf);
    return ok;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Every page is a fax page: 1728 dots across, 1 bit, at 204 x 196 dpi.
void ExpectFaxPages(const std::vector<FaxPages::PageInfo>& pages)
{
    for (const FaxPages::PageInfo& page : pages) {
        EXPECT_EQ(page.nWidth, 1728u);
        EXPECT_EQ(page.nBits, 1);
        EXPECT_EQ(page.nSamples, 1);
        EXPECT_FLOAT_EQ(page.fXRes, 204);
        EXPECT_FLOAT_EQ(page.fYRes, 196);
    }
}

// The page-number tag of each page, as written in the file: its number from 0 and the file's page
// total (Ghostscript alone writes a total of 0).
void ExpectPageNumbers(const std::vector<FaxPages::PageInfo>& pages,
                       const std::vector<std::pair<uint16_t, uint16_t>>& expected)
{
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].nPageNumber, expected[i].first) << "page " << i;
        EXPECT_EQ(pages[i].nPageTotal, expected[i].second) << "page " << i;
    }
}

// Nothing but these names is left in the folder (no partial result, no work folder).
void ExpectOnly(const QTemporaryDir& dir, QStringList names)
{
    QStringList found = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    names.sort();
    EXPECT_EQ(found, names);
}

TEST(DocshiftTest, PdfBecomesFaxPages)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(kAwkwardBase + QStringLiteral(".pdf"));
    ASSERT_TRUE(WritePdf(source));
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0) << "Ghostscript must be installed";
    EXPECT_FALSE(agent.Ghostscript().isEmpty());
    const QString target = dir.filePath(QStringLiteral("fax %d.tif"));
    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(target);
    ASSERT_EQ(pages.size(), 2u);
    ExpectFaxPages(pages);
    ExpectPageNumbers(pages, {{0, 2}, {1, 2}});
    for (const FaxPages::PageInfo& page : pages) {
        EXPECT_EQ(page.nHeight, 2292u);
        EXPECT_EQ(page.nCompression, 3) << "CCITT group 3";
    }
    // Given as a name relative to the working folder, the leading '-' still reads as no option.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const int relative = agent.ConvertDoc(QFileInfo(source).fileName(), QStringLiteral("again.tif"));
    QDir::setCurrent(cwd);
    EXPECT_EQ(relative, CDocshift::Converted);
    EXPECT_EQ(FaxPages::ReadTiff(dir.filePath(QStringLiteral("again.tif"))).size(), 2u);
    ExpectOnly(dir, {QFileInfo(source).fileName(), QStringLiteral("fax %d.tif"), QStringLiteral("again.tif")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// PostScript and EPS (a picture with its bounding box) go through Ghostscript like a PDF: one
// fax page each, with the drawn stroke in black on it.
TEST(DocshiftTest, PostScriptAndEpsBecomeFaxPages)
{
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0);
    const QByteArray drawing = "newpath 20 20 moveto 180 80 lineto 12 setlinewidth stroke\nshowpage\n";
    const struct {
        const char* name;
        QByteArray header;
    } cases[] = {
        {"page.ps", "%!PS-Adobe-3.0\n"},
        {"picture.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n"},
    };
    for (const auto& c : cases) {
        const QString source = dir.filePath(QString::fromLatin1(c.name));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.header + drawing);
        file.close();
        const QString target = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".tif"));
        ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted) << c.name;
        const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(target);
        ASSERT_EQ(pages.size(), 1u) << c.name;
        ExpectFaxPages(pages);
        ExpectPageNumbers(pages, {{0, 1}});
        CxImage page;
        ASSERT_TRUE(page.Load(target, IMAGE_FORMAT_TIF)) << c.name;
        const QImage pixels = page.MakeBitmap();
        int black = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                black += qGray(pixels.pixel(x, y)) < 128;
        EXPECT_GT(black, 1000) << c.name << ": the stroke is on the page";
    }
}

// Pictures: each page scaled to the fax width, its height in proportion (at 196 dpi down, 204
// across), made bilevel.
TEST(DocshiftTest, PicturesBecomeFaxPages)
{
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0);

    QImage colour(300, 200, QImage::Format_RGB32);
    colour.fill(Qt::white);
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            colour.setPixel(x, y, qRgb(200, 0, 0));
    ASSERT_TRUE(colour.save(dir.filePath(QStringLiteral("photo.png"))));
    ASSERT_TRUE(colour.save(dir.filePath(QStringLiteral("photo.jpg"))));
    ASSERT_TRUE(colour.save(dir.filePath(QStringLiteral("photo.bmp"))));
    // A 1 x 1 white GIF, written by hand (Qt writes no GIF).
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("dot.gif")),
                          QByteArray::fromHex("474946383961010001008000"
                                              "00ffffff0000002c00000000"
                                              "010001000002024401003b")));
    // Three pages of a fax: half as wide as a fax page, as wide, and wider.
    ASSERT_TRUE(FaxPages::WriteTiff(dir.filePath(QStringLiteral("pages.tif")),
                                    {FaxPages::MakePage(864, 500, 1), FaxPages::MakePage(1728, 1000, 2),
                                     FaxPages::MakePage(2048, 400, 3)}));

    struct Case {
        const char* name;
        std::vector<uint32_t> heights;
        std::vector<std::pair<uint16_t, uint16_t>> numbers;
    };
    // 200 * 1728 / 300 * 196 / 204 = 1106.8; 1 * 1728 * 196 / 204 = 1660.2; pages of the TIFF
    // (at 204 x 196 already) keep their proportion: 500 * 2 = 1000, 1000, 400 * 1728 / 2048 = 337.5.
    const Case cases[] = {
        {"photo.png", {1107}, {{0, 1}}},
        {"photo.jpg", {1107}, {{0, 1}}},
        {"photo.bmp", {1107}, {{0, 1}}},
        {"dot.gif", {1660}, {{0, 1}}},
        {"pages.tif", {1000, 1000, 338}, {{0, 3}, {1, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("fax.tif"));
        ASSERT_EQ(agent.ConvertDoc(dir.filePath(QString::fromLatin1(c.name)), target), CDocshift::Converted);
        const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(target);
        ASSERT_EQ(pages.size(), c.heights.size());
        ExpectFaxPages(pages);
        ExpectPageNumbers(pages, c.numbers);
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_NEAR(pages[i].nHeight, c.heights[i], 1u) << "page " << i;
        QFile::remove(target);
    }
    // The red square is dark enough to print: black dots where it was.
    ASSERT_EQ(agent.ConvertDoc(dir.filePath(QStringLiteral("photo.png")), dir.filePath(QStringLiteral("fax.tif"))), 0);
    const QImage page = FaxPages::ReadTiff(dir.filePath(QStringLiteral("fax.tif"))).at(0).pixels;
    EXPECT_EQ(page.pixel(864, 553), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(100, 100), qRgb(255, 255, 255));
}

TEST(DocshiftTest, FailuresLeaveNoTarget)
{
    QTemporaryDir dir;
    CDocshift agent;
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    EXPECT_EQ(agent.ConvertDoc(dir.filePath(QStringLiteral("a.pdf")), target), CDocshift::NotStarted);

    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0);
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("broken.pdf")), "not a PDF at all"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("broken.png")), "not a picture"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("notes.xyz")), "what is this"));
    // A GIF declaring a screen 10001 dots wide, beyond what the page readers take.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("wide.gif")),
                          QByteArray::fromHex("474946383961" "1127e8030000" "00" "2c" "00000000" "01000100" "80"
                                              "000000ffffff" "02024401" "00" "3b")));
    struct Case {
        const char* source;
        int result;
    };
    const Case cases[] = {
        {"missing.pdf", CDocshift::SourceMissing},
        {"notes.xyz", CDocshift::UnknownType},
        {"broken.pdf", CDocshift::ConverterFailed},
        {"broken.png", CDocshift::ConverterFailed},
        {"wide.gif", CDocshift::ConverterFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(agent.ConvertDoc(dir.filePath(QString::fromLatin1(c.source)), target), c.result);
        ExpectOnly(dir, {QStringLiteral("broken.pdf"), QStringLiteral("broken.png"), QStringLiteral("notes.xyz"),
                         QStringLiteral("wide.gif")});
    }
}

TEST(DocshiftTest, WithoutGhostscriptTheAgentDoesNotStart)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    CDocshift agent;
    const int result = agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false);
    qputenv("PATH", path);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(agent.Ghostscript().isEmpty());
}

// A converter that never ends is killed at the time limit, and no office document converts
// without LibreOffice while PDF still does not need it.
TEST(DocshiftTest, HangingConverterIsKilledAtTheLimit)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString fake = bin + QStringLiteral("/gs");
    // A converter left to its own end says so: the time limit, not the clock of the test, must end it.
    const QString ended = dir.filePath(QStringLiteral("ended"));
    ASSERT_TRUE(WriteFile(fake, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nsleep 60\necho > '"
                                    + QFile::encodeName(ended) + "'\n"));
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString source = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WritePdf(source));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    CDocshift agent;
    const int started = agent.InitAgent(QStringLiteral("ToviPrinter"), 1, false);
    qputenv("PATH", path);
    ASSERT_EQ(started, 0);
    EXPECT_TRUE(agent.Office().isEmpty());

    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    EXPECT_EQ(agent.ConvertDoc(source, target), CDocshift::ConverterFailed);
    EXPECT_FALSE(QFile::exists(ended)) << "the converter ran to its end: the time limit did not end it";
    EXPECT_FALSE(QFile::exists(target));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t converter = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(converter, 0);
    EXPECT_NE(::kill(converter, 0), 0) << "the converter is still running";

    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("letter.odt")), "x"));
    EXPECT_EQ(agent.ConvertDoc(dir.filePath(QStringLiteral("letter.odt")), target), CDocshift::NoOffice);
}

// A converter that says it succeeded but leaves something that is no fax TIFF: the target is not
// made, and an older target stays as it was.
TEST(DocshiftTest, ResultThatIsNoFaxTiffIsRefused)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString fake = bin + QStringLiteral("/gs");
    ASSERT_TRUE(WriteFile(fake, "#!/bin/sh\nfor a; do case \"$a\" in -sOutputFile=*) printf junk > "
                                "\"${a#-sOutputFile=}\";; esac; done\nexit 0\n"));
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString source = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WritePdf(source));
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    ASSERT_TRUE(WriteFile(target, "older"));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    CDocshift agent;
    const int started = agent.InitAgent(QStringLiteral("ToviPrinter"), 30, false);
    qputenv("PATH", path);
    ASSERT_EQ(started, 0);
    EXPECT_EQ(agent.ConvertDoc(source, target), CDocshift::ConverterFailed);
    QFile older(target);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    ExpectOnly(dir, {QStringLiteral("bin"), QStringLiteral("a.pdf"), QStringLiteral("fax.tif")});
}

// The LibreOffice profile made once for the user in the private cache folder: kept for the next
// conversion while its security settings are the agent's, made afresh when they changed (macros
// let run, or a place trusted for them). One case per change so that they run side by side.
struct ProfileCase {
    const char* name;
    const char* from; // what the change replaces in the kept settings (empty: no change)
    const char* to;
};

void PrintTo(const ProfileCase& c, std::ostream* out)
{
    *out << c.name;
}

class DocshiftProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(DocshiftProfileTest, OfficeProfileIsKeptOnlyWhileItIsSafe)
{
    const ProfileCase& c = GetParam();
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 120, false), 0);
    ASSERT_FALSE(agent.Office().isEmpty()) << "LibreOffice must be installed (scripts/install-deps.sh)";
    const QString source = dir.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(WriteFile(source, "Fax cover\nTo the office\n"));
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    const QString shared = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/ToviFax-office");
    const QString settings = shared + QStringLiteral("/profile/user/registrymodifications.xcu");
    const QString marker = shared + QStringLiteral("/profile/user/marker");
    const QByteArray kLevel = "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                              "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>";
    const QByteArray kDisabled = "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                                 "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>";
    const auto readSettings = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    EXPECT_EQ(QFile::permissions(shared) & 0x0077, 0) << "the profile's folder is the user's alone";
    QByteArray kept = readSettings();
    ASSERT_TRUE(kept.contains(kLevel) && kept.contains(kDisabled)) << "macros never run";

    ASSERT_TRUE(WriteFile(marker, "kept"));
    if (*c.from) {
        ASSERT_TRUE(kept.contains(c.from));
        ASSERT_TRUE(WriteFile(settings, kept.replace(c.from, c.to)));
    }
    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    EXPECT_EQ(QFile::exists(marker), !*c.from) << (*c.from ? "the changed profile is thrown away"
                                                             : "the profile is made once, not for every conversion");
    kept = readSettings();
    EXPECT_TRUE(kept.contains(kLevel) && kept.contains(kDisabled));
    EXPECT_FALSE(kept.contains("SecureURL"));
    ExpectOnly(dir, {QStringLiteral("note.txt"), QStringLiteral("fax.tif")});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DocshiftProfileTest,
    ::testing::Values(ProfileCase{"unchanged", "", ""},
                      ProfileCase{"macros", "<value>true</value>", "<value>false</value>"},
                      ProfileCase{"trusted", "</oor:items>",
                                  "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                                  "<prop oor:name=\"SecureURL\" oor:op=\"fuse\"><value>file:///tmp</value></prop>"
                                  "</item>\n</oor:items>"},
                      // The path spelt with a character reference, as an XML reader reads it.
                      ProfileCase{"reference", "</oor:items>",
                                  "<item oor:path=\"/org.openoffice.Office.Common/&#83;ecurity/Scripting\">"
                                  "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>0</value></prop>"
                                  "</item>\n</oor:items>"},
                      // The path given by nested nodes under an item of the component.
                      ProfileCase{"nested", "</oor:items>",
                                  "<item oor:path=\"/org.openoffice.Office.Common\"><node oor:name=\"Security\">"
                                  "<node oor:name=\"Scripting\"><prop oor:name=\"DisableMacrosExecution\" "
                                  "oor:op=\"fuse\"><value>false</value></prop></node></node></item>\n</oor:items>"}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// A kept profile folder that is a symbolic link is never followed: the link goes by itself, the
// folder it leads to keeps all it holds (a folder of the user's, or one that looks like a safe
// profile), and the conversion makes a real profile of its own in its place.
struct LinkCase {
    const char* name;
    bool safeLooking; // the folder linked to holds the agent's own settings
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class DocshiftProfileLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DocshiftProfileLinkTest, LinkedProfileFolderIsNeitherFollowedNorEmptied)
{
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 120, false), 0);
    ASSERT_FALSE(agent.Office().isEmpty()) << "LibreOffice must be installed (scripts/install-deps.sh)";
    const QString source = dir.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(WriteFile(source, "Fax cover\nTo the office\n"));
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    // A first conversion makes the kept profile; its settings are what a safe-looking folder holds.
    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    const QString shared = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/ToviFax-office");
    const QString profile = shared + QStringLiteral("/profile");
    QFile settingsFile(profile + QStringLiteral("/user/registrymodifications.xcu"));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settings = settingsFile.readAll();
    settingsFile.close();
    ASSERT_TRUE(QDir(profile).removeRecursively());

    QTemporaryDir elsewhere;
    ASSERT_TRUE(WriteFile(elsewhere.filePath(QStringLiteral("keep")), "mine"));
    if (GetParam().safeLooking) {
        ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("user"))));
        ASSERT_TRUE(WriteFile(elsewhere.filePath(QStringLiteral("user/registrymodifications.xcu")), settings));
    }
    const auto contents = [&] {
        QStringList found;
        QDirIterator it(elsewhere.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        return found;
    };
    const QStringList before = contents();
    ASSERT_TRUE(QFile::link(elsewhere.path(), profile));

    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    EXPECT_EQ(contents(), before) << "the folder linked to is left as it was";
    QFile keep(elsewhere.filePath(QStringLiteral("keep")));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("mine"));
    const QFileInfo made(profile);
    EXPECT_FALSE(made.isSymLink());
    EXPECT_TRUE(made.isDir()) << "a real profile took the link's place";
}

INSTANTIATE_TEST_SUITE_P(Links, DocshiftProfileLinkTest,
                         ::testing::Values(LinkCase{"userFolder", false}, LinkCase{"safeLooking", true}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Whether a process is gone: no such process, or one that has ended and waits to be reaped.
bool ProcessGone(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stat = status.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end < 0 || stat.mid(end + 2, 1) == "Z";
}

// Whether a process killed a moment ago is gone within a few seconds: a killed process still
// runs its exit for a little while, and one the converter started (not the converter itself,
// which the agent waits for) may not have finished it when the conversion returns.
bool ProcessEnds(pid_t pid)
{
    for (int waited = 0; waited < 10000; waited += 10) {
        if (ProcessGone(pid))
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Stopped while LibreOffice works (the client ends), the conversion ends at once: the converter
// and what it started are killed, the temporary file it made is gone with the work folder, and no
// target is made.
TEST(DocshiftTest, StoppedConversionEndsItsConverterAndItsFiles)
{
    QTemporaryDir dir;
    QTemporaryDir tools;
    const QString bin = tools.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray records = QFile::encodeName(tools.path());
    // The launcher starts the program that does the work and waits for it, as LibreOffice's does.
    ASSERT_TRUE(WriteFile(bin + QStringLiteral("/soffice"),
                          "#!/bin/sh\n"
                          ": > \"$TMPDIR/lu-left.tmp\"\n"
                          "echo \"$TMPDIR/lu-left.tmp\" > '" + records + "/temp'\n"
                          "sleep 300 &\n"
                          "echo $! > '" + records + "/worker.tmp'\n"
                          "echo $$ > '" + records + "/launcher'\n"
                          "mv '" + records + "/worker.tmp' '" + records + "/worker'\n"
                          "wait\n"));
    ASSERT_TRUE(WriteFile(bin + QStringLiteral("/gs"), "#!/bin/sh\nexit 1\n"));
    for (const char* name : {"soffice", "gs"})
        QFile::setPermissions(bin + QLatin1Char('/') + QLatin1String(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    CDocshift agent;
    const int started = agent.InitAgent(QStringLiteral("ToviPrinter"), 300, false);
    qputenv("PATH", path);
    ASSERT_EQ(started, 0);
    const QString source = dir.filePath(QStringLiteral("letter.odt"));
    ASSERT_TRUE(WriteFile(source, "x"));

    std::atomic<bool> stop{false};
    int result = -1;
    std::thread conversion([&] { result = agent.ConvertDoc(source, dir.filePath(QStringLiteral("fax.tif")), &stop); });
    const QString workerFile = tools.filePath(QStringLiteral("worker"));
    for (int waited = 0; !QFile::exists(workerFile) && waited < 60000; waited += 10)
        QThread::msleep(10);
    stop = true;
    conversion.join();
    EXPECT_EQ(result, CDocshift::Stopped);

    const auto readPid = [&](const char* name) {
        QFile file(tools.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : pid_t(0);
    };
    for (const char* name : {"launcher", "worker"}) {
        const pid_t pid = readPid(name);
        ASSERT_GT(pid, 0) << name;
        EXPECT_TRUE(ProcessEnds(pid)) << "the " << name << " still runs";
    }
    QFile temp(tools.filePath(QStringLiteral("temp")));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    const QString left = QString::fromLocal8Bit(temp.readAll().trimmed());
    EXPECT_TRUE(left.startsWith(dir.path() + QLatin1Char('/')))
        << "the converter's temporary files lie in its work folder";
    EXPECT_FALSE(QFile::exists(left));
    ExpectOnly(dir, {QStringLiteral("letter.odt")});
    // Asked to stop before it starts, nothing runs.
    EXPECT_EQ(agent.ConvertDoc(source, dir.filePath(QStringLiteral("fax.tif")), &stop), CDocshift::Stopped);
}

// Stopped while a long fax converts (the client ends), the conversion of a picture ends with the
// page under way, as a converter's does: every step heeds the stop, and no target is made. Making
// the 300 pages takes many seconds; the end of the stopped conversion is awaited far less long.
TEST(DocshiftTest, StoppedPictureConversionEndsWithThePageUnderWay)
{
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 300, false), 0);
    const QString source = dir.filePath(QStringLiteral("long.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(source, std::vector<QImage>(300, FaxPages::MakePage(1728, 2292, 1))));
    std::atomic<bool> stop{false};
    std::promise<int> result;
    std::future<int> ended = result.get_future();
    std::thread conversion(
        [&] { result.set_value(agent.ConvertDoc(source, dir.filePath(QStringLiteral("fax.tif")), &stop)); });
    // Under way once its work folder is made beside the target.
    const auto underWay = [&] {
        return !QDir(dir.path()).entryList({QStringLiteral(".docshift-*")}, QDir::Dirs | QDir::Hidden).isEmpty();
    };
    for (int waited = 0; !underWay() && waited < 60000; waited += 5)
        QThread::msleep(5);
    stop = true;
    const bool endedSoon = ended.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    conversion.join();
    EXPECT_TRUE(endedSoon) << "the stop was not heeded while the pages were made";
    EXPECT_EQ(ended.get(), CDocshift::Stopped);
    ExpectOnly(dir, {QStringLiteral("long.tif")});
}

// A conversion that finds the kept profile taken by another still converts, on a profile of its
// own; two conversions of the user at once both convert.
TEST(DocshiftTest, TakenOfficeProfileLeavesTheConversionAProfileOfItsOwn)
{
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 120, false), 0);
    ASSERT_FALSE(agent.Office().isEmpty()) << "LibreOffice must be installed (scripts/install-deps.sh)";
    const QString source = dir.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(WriteFile(source, "Fax cover\nTo the office\n"));
    const QString shared = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/ToviFax-office");
    {
        ASSERT_TRUE(QDir().mkpath(shared));
        QLockFile busy(shared + QStringLiteral("/profile.lock"));
        ASSERT_TRUE(busy.tryLock(0));
        EXPECT_EQ(agent.ConvertDoc(source, dir.filePath(QStringLiteral("fax.tif"))), CDocshift::Converted);
        EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/profile"))) << "the taken profile was used";
    }
    ExpectOnly(dir, {QStringLiteral("note.txt"), QStringLiteral("fax.tif")});

    int results[2] = {-1, -1};
    std::thread first([&] { results[0] = CDocshift(agent).ConvertDoc(source, dir.filePath(QStringLiteral("a.tif"))); });
    std::thread second([&] { results[1] = CDocshift(agent).ConvertDoc(source, dir.filePath(QStringLiteral("b.tif"))); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], CDocshift::Converted);
    EXPECT_EQ(results[1], CDocshift::Converted);
    EXPECT_EQ(FaxPages::ReadTiff(dir.filePath(QStringLiteral("a.tif"))).size(), 1u);
    EXPECT_EQ(FaxPages::ReadTiff(dir.filePath(QStringLiteral("b.tif"))).size(), 1u);
}

// Office documents, made by LibreOffice from text in the test; one case per document so that
// they run side by side.
struct OfficeCase {
    const char* name;   // the document converted
    const char* seed;   // what LibreOffice makes it from (empty: it is the seed)
    const char* filter; // LibreOffice's --convert-to for the seed
};

void PrintTo(const OfficeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DocshiftOfficeTest : public ::testing::TestWithParam<OfficeCase> {};

TEST_P(DocshiftOfficeTest, OfficeDocumentBecomesFaxPages)
{
    const OfficeCase& c = GetParam();
    QTemporaryDir dir;
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 120, false), 0);
    ASSERT_FALSE(agent.Office().isEmpty()) << "LibreOffice must be installed (scripts/install-deps.sh)";

    const QString seed = dir.filePath(QString::fromLatin1(c.seed));
    const QByteArray text = seed.endsWith(QLatin1String(".csv")) ? QByteArray("Item,Count\nPaper,12\nToner,3\n")
                                                                : QByteArray("Fax cover\nTo the office\n");
    ASSERT_TRUE(WriteFile(seed, text));
    QString source = seed;
    if (*c.filter) {
        const int made = QProcess::execute(
            agent.Office(), {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QString::fromLatin1(c.filter),
                             QStringLiteral("--outdir"), dir.path(), seed});
        ASSERT_EQ(made, 0);
        source = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::exists(source));
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("profile"))).removeRecursively());
    }
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    ASSERT_EQ(agent.ConvertDoc(source, target), CDocshift::Converted);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(target);
    ASSERT_GE(pages.size(), 1u);
    ExpectFaxPages(pages);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].nPageNumber, i);
        EXPECT_EQ(pages[i].nPageTotal, pages.size()) << "the file's page total on page " << i;
    }
    QStringList left{QFileInfo(seed).fileName(), QStringLiteral("fax.tif")};
    if (source != seed)
        left << QFileInfo(source).fileName();
    ExpectOnly(dir, left);
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

INSTANTIATE_TEST_SUITE_P(Documents, DocshiftOfficeTest,
                         ::testing::Values(OfficeCase{"-a 'q' \"d\" 100%d $(touch pwned).txt",
                                                      "-a 'q' \"d\" 100%d $(touch pwned).txt", ""},
                                           OfficeCase{"letter.odt", "letter.txt", "odt"},
                                           OfficeCase{"sheet.xlsx", "sheet.csv", "xlsx"},
                                           OfficeCase{"slides.pptx", "slides.txt",
                                                      "pptx:Impress MS PowerPoint 2007 XML"}),
                         [](const ::testing::TestParamInfo<OfficeCase>& info) {
                             return QFileInfo(QString::fromLatin1(info.param.name)).suffix().toStdString();
                         });

} // namespace

