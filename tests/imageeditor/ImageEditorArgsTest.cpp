#include "CSingleInstance.h"
#include "CToviImageDoc.h"
#include "CommonPaths.h"
#include "EditorTestFiles.h"
#include "FaxFileCipher.h"
#include "FaxPages.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "ImageEditorArgs.h"
#include "LazyLibrary.h"
#include "ShellFiles.h"
#include "StoredCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>

namespace {

class ImageEditorArgsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetImageArgs(); }
    void TearDown() override
    {
        RemoveWorkCopy();
        ResetImageArgs();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

struct ArgsCase {
    const char* name;
    QStringList arguments;
    bool result;
    QString faxFile;
    QString userId;
    bool encrypted;
    int32_t token;
    bool usage;
};

TEST_F(ImageEditorArgsTest, CommandLinesSetTheValuesOrShowTheUsage)
{
    const ArgsCase cases[] = {
        {"all switches, a path with blanks", {"/F:faxes/a b.tif", "/U:alice", "/C:0", "/W:12"}, true,
         "faxes/a b.tif", "alice", false, 12, false},
        {"a blank followed by a slash stays in the value", {"/F:dir /x.tif", "-u:bob", "/c:0"}, true, "dir /x.tif",
         "bob", false, 0, false},
        {"quoted value, W absent", {"/F:\"q.tif\"", "/U:carol", "/C:0"}, true, "q.tif", "carol", false, 0, false},
        {"C missing: no document", {"/F:a.tif", "/U:alice"}, true, "", "", false, 0, false},
        {"U empty: no document", {"/F:a.tif", "/U:", "/C:0"}, true, "", "", false, 0, false},
        {"usage by -HELP", {"-HELP"}, false, "", "", false, 0, true},
        {"usage by /?", {"/F:a.tif", "/?"}, false, "", "", false, 0, true},
        {"no arguments", {}, true, "", "", false, 0, false},
        {"not a switch is passed over", {"a.tif", "/F:b.tif", "/U:x", "/C:0"}, true, "b.tif", "x", false, 0, false},
        // C is read as a decimal number: any non-zero value marks a stored fax; a stored fax that
        // cannot be deciphered is worked on in place.
        {"C:2 is a stored fax", {"/F:none.tif", "/U:x", "/C:2"}, true, "none.tif", "x", true, 0, false},
        {"C without digits is a plain file", {"/F:b.tif", "/U:x", "/C:yes"}, true, "b.tif", "x", false, 0, false},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetImageArgs();
        BoxRecorder boxes;
        EXPECT_EQ(CheckImageArgs(ParseImageArgs(c.arguments)), c.result);
        EXPECT_EQ(g_strFaxFile, c.faxFile);
        EXPECT_EQ(g_strWorkFile, c.faxFile); // plain files are worked on in place
        EXPECT_EQ(g_strUserId, c.userId);
        EXPECT_EQ(g_bEncrypted, c.encrypted);
        EXPECT_EQ(g_nWndToken, c.token);
        EXPECT_EQ(boxes.texts.size(), c.usage ? 1 : 0);
        if (c.usage) {
            EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("/F:")));
        }
    }
}

TEST(TypeFromExtensionTest, ExtensionsGiveTheLibraryFormats)
{
    // The whole extension, in any case; a part of one, or none, is no type.
    const std::pair<const char*, uint32_t> cases[] = {
        {"a.bmp", 1},     {"a.jpg", 3},    {"a.jpeg", 3},   {"a.gif", 2},       {"a.png", 4},     {"a.tif", 6},
        {"a.tiff", 6},    {"a.tga", 7},    {"a.jp2", 11},   {"a.j2k", 11},      {"a.jpc", 12},    {"a.j2c", 12},
        {"a.pgx", 13},    {"UP.TIF", 6},   {"a.Tiff", 6},   {"a.JPEG", 3},      {"a.J2C", 12},    {"a.PGX", 13},
        {"a.xyz", 0},     {"a.pdf", 0},    {"a.t", 0},      {"a.jp", 0},        {"a.b", 0},       {"a.tif.bak", 0},
        {"noext", 0},     {"dir.tif/noext", 0}, {"a.", 0},  {".tif", 6},
    };
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(TypeFromExtension(QString::fromLatin1(path)), type);
    }
}

TEST_F(ImageEditorArgsTest, FaxNameKeepsWhatATitleShows)
{
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("季度报表"), QString::fromUtf8("季度报表")},
        {QStringLiteral("a\nb\tc"), QStringLiteral("a b c")},
        {QString::fromUtf8("A\u202EB\u200BC"), QStringLiteral("ABC")},
        // Invisible characters beyond the first 65536: tag characters and musical formatting.
        {QStringLiteral("A") + QString::fromUcs4(U"\U000E0001\U000E0041\U000E007F") + QStringLiteral("B"),
         QStringLiteral("AB")},
        {QStringLiteral("A") + QString::fromUcs4(U"\U0001D173\U0001D17A") + QStringLiteral("B"), QStringLiteral("AB")},
        // Visible ones there stay whole.
        {QString::fromUcs4(U"A\U0001F600B\U00020000"), QString::fromUcs4(U"A\U0001F600B\U00020000")},
        // At most 100 characters, a pair of halves not cut.
        {QString(99, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600"), QString(99, QLatin1Char('x'))},
        {QString(120, QLatin1Char('y')), QString(100, QLatin1Char('y'))},
    };
    for (const auto& [given, shown] : cases) {
        SCOPED_TRACE(given.toStdString());
        ResetImageArgs();
        ASSERT_TRUE(CheckImageArgs({{QStringLiteral("f"), Path("a.tif")},
                                   {QStringLiteral("u"), QStringLiteral("alice")},
                                   {QStringLiteral("c"), QStringLiteral("0")},
                                   {QStringLiteral("n"), given}}));
        EXPECT_EQ(g_strFaxName, shown);
    }
}

// The client's stored fax: a fax TIFF enciphered in place by the library under the log-on id.
QString WriteStoredFax(const QString& path, const QString& userId)
{
    const std::vector<QImage> pages{FaxPages::MakePage(1728, 1100, 1), FaxPages::MakePage(1728, 1100, 2)};
    if (!FaxPages::WriteTiff(path, pages) || !EncryptFile(path, userId))
        return QString();
    return path;
}

TEST_F(ImageEditorArgsTest, StoredFaxOpensDecipheredAndSavesBackEnciphered)
{
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, QStringLiteral("/U:alice"), "/C:1"})));
    ASSERT_TRUE(g_bEncrypted);
    ASSERT_NE(g_strWorkFile, stored);
    // The plain copy lies in the private temporary folder.
    EXPECT_TRUE(QFileInfo(g_strWorkFile).absolutePath().startsWith(QDir(qEnvironmentVariable("TOVIFAX_HOME")).absolutePath()));

    CToviImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
    EXPECT_EQ(doc.GetPageCount(), 2);
    doc.FillRectangle(QPoint(0, 0), QPoint(50, 50), 0);
    ASSERT_TRUE(doc.OnSaveDocument(g_strWorkFile));

    // The stored file is cipher text again, and the library reads the edit out of it.
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(4).startsWith("II*"));
    file.close();
    ASSERT_TRUE(DecryptFileTo(stored, Path("plain.tif"), QStringLiteral("alice")));
    const auto pages = FaxPages::ReadTiff(Path("plain.tif"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].nHeight, 1100u);
    EXPECT_EQ(pages[0].pixels.pixel(10, 10), qRgb(0, 0, 0));

    // The copy is removed at the end.
    const QString copy = g_strWorkFile;
    RemoveWorkCopy();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(stored));
}

// A small stored fax saved on a disk that refuses the last flush, first of the plain working copy,
// then of the cipher text put back in place of the stored fax: the save fails and says why, the
// stored fax stays whole and the document stays modified (its "*"), so nothing is lost.
TEST_F(ImageEditorArgsTest, AStoredFaxSavedOnAFullDiskStaysWholeAndSaysWhy)
{
    struct Case {
        const char* name;
        double limitPerPlainByte;  // the file size cap, as a share of the working copy's size
        const char* message;       // the start of the message
    };
    const Case cases[] = {
        {"WorkingCopy", 0.5, "保持文件("},
        {"StoredCipher", 1.5, "修改已写入工作副本("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetImageArgs();
        const std::vector<QImage> pages{FaxPages::MakePage(1728, 120, 1)};
        const QString stored = Path(QStringLiteral("%1.tif").arg(c.name));
        ASSERT_TRUE(FaxPages::WriteTiff(stored, pages));
        ASSERT_TRUE(EncryptFile(stored, QStringLiteral("alice")));
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, QStringLiteral("/U:alice"), "/C:1"})));
        ASSERT_TRUE(g_bEncrypted);
        const qint64 plainSize = QFileInfo(g_strWorkFile).size();
        ASSERT_LT(before.size(), 16000) << "the cipher text stays in the writer's buffer";
        CToviImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
        doc.FillRectangle(QPoint(0, 0), QPoint(50, 50), 0);
        ASSERT_TRUE(doc.IsModified());
        BoxRecorder boxes;
        bool saved = true;
        {
            FileSizeLimit limit(std::uint64_t(double(plainSize) * c.limitPerPlainByte));
            ASSERT_TRUE(limit.Active());
            saved = doc.OnSaveDocument(g_strWorkFile);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8(c.message))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].endsWith(QString::fromUtf8("原因：") + QStringLiteral("文件过大")))
            << boxes.texts[0].toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        RemoveWorkCopy();
    }
}

TEST_F(ImageEditorArgsTest, StoredFaxOpenedOnAFullDiskSaysTheCopyCannotBeWritten)
{
    FullDisk disk(qEnvironmentVariable("TOVIFAX_HOME"));
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(disk.Fill());
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1"})));
    EXPECT_FALSE(g_bWorkCopy);
    BoxRecorder boxes;
    CToviImageDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(g_strWorkFile));
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!\n原因：无法在临时文件夹(%2)中写出该传真的解密副本，"
                                                         "磁盘可能已满或不可写。请腾出空间后再打开。")
                                           .arg(stored, GetPrivateTempDir())});
    disk.Free();
}

// The editor runs as a user who cannot make the data folder (here a file stands where a folder
// of its path would be): the folder that cannot be made is named, with the system's reason.
TEST_F(ImageEditorArgsTest, StoredFaxWithoutATemporaryFolderNamesTheFolderAndWhy)
{
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    QFile blocker(Path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray home = qgetenv("TOVIFAX_HOME");
    qputenv("TOVIFAX_HOME", QFile::encodeName(Path("blocker/home")));
    const bool checked = CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1"}));
    qputenv("TOVIFAX_HOME", home);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(g_bWorkCopy);
    BoxRecorder boxes;
    CToviImageDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(g_strWorkFile));
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!\n原因：无法建立临时文件夹(%2)：%3。该传真的"
                                                         "解密副本无法写出。")
                                           .arg(stored, Path("blocker"), QStringLiteral("不是文件夹"))});
}

// The client empties its private temporary folder at its exit and at its next start (here the
// very function it runs), while an editor is still open on a stored fax: the editor's working
// copy stays, and an edit saved afterwards reaches the stored fax without a question.
TEST_F(ImageEditorArgsTest, EditSavedAfterTheClientEndedReachesTheStoredFax)
{
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, QStringLiteral("/U:alice"), "/C:1"})));
    ASSERT_TRUE(g_bWorkCopy);
    CToviImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
    doc.FillRectangle(QPoint(0, 0), QPoint(50, 50), 0);

    RemoveTempFiles(); // the client's exit
    RemoveTempFiles(); // a client started again
    EXPECT_TRUE(QFileInfo::exists(g_strWorkFile));
    BoxRecorder boxes(IDYES);
    EXPECT_TRUE(doc.DoSave(g_strWorkFile));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(DecryptFileTo(stored, Path("plain.tif"), QStringLiteral("alice")));
    const auto pages = FaxPages::ReadTiff(Path("plain.tif"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].pixels.pixel(10, 10), qRgb(0, 0, 0));

    // Once the editor is done its folder goes with the copy, and nothing is left for the client.
    const QString folder = QFileInfo(g_strWorkFile).path();
    RemoveWorkCopy();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A save whose working copy or stored fax went (removed by someone) after the fax was opened.
// A copy that went comes back from the stored fax and the edit is stored. A stored fax that went
// is not made anew: the save says so with the file's name, and the edit stays in the window,
// modified, to be saved again or elsewhere (Save As). Nobody is asked whether another program
// changed a file that is gone.
TEST_F(ImageEditorArgsTest, SaveAfterTheCopyOrTheStoredFaxWentStoresTheEditOrSaysWhy)
{
    struct Case {
        const char* name;
        bool copyGone;
        bool storedGone;
        const char* message; // %1 the working copy, %2 the stored fax; none when the save stores
    };
    const Case cases[] = {
        {"copy gone", true, false, nullptr},
        {"stored fax gone", false, true,
         "修改已写入工作副本(%1)，但无法加密写回传真文件(%2)。文档仍为已修改，工作副本会一直保留，直到保存成功或放弃修改。"
         "\n原因：该传真文件不存在。"},
        {"both gone", true, true,
         "保持文件(%1)失败!!!\n原因：编辑器的工作副本已不存在，无法从中取回该传真的各页。修改仍在窗口中，"
         "可用“另存为”保存到别处。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetImageArgs();
        const QString stored = WriteStoredFax(Path(QStringLiteral("%1.tif").arg(c.name)), QStringLiteral("alice"));
        ASSERT_FALSE(stored.isEmpty());
        ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, QStringLiteral("/U:alice"), "/C:1"})));
        ASSERT_TRUE(g_bWorkCopy);
        CToviImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
        doc.FillRectangle(QPoint(0, 0), QPoint(50, 50), 0);
        EXPECT_FALSE(doc.CanSaveAs());
        if (c.copyGone)
            ASSERT_TRUE(QFile::remove(g_strWorkFile));
        if (c.storedGone)
            ASSERT_TRUE(QFile::remove(stored));

        BoxRecorder boxes(IDYES);
        const bool saved = doc.DoSave(g_strWorkFile);
        if (!c.message) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            EXPECT_FALSE(doc.IsModified());
            ASSERT_TRUE(DecryptFileTo(stored, Path("plain.tif"), QStringLiteral("alice")));
            const auto pages = FaxPages::ReadTiff(Path("plain.tif"));
            ASSERT_EQ(pages.size(), 2u);
            EXPECT_EQ(pages[0].pixels.pixel(10, 10), qRgb(0, 0, 0));
            EXPECT_EQ(pages[1].pixels, FaxPages::ToRgb(FaxPages::MakePage(1728, 1100, 2))) << "the page not shown as it was";
            EXPECT_FALSE(doc.CanSaveAs());
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message).arg(g_strWorkFile, stored)});
            EXPECT_TRUE(doc.IsModified());
            EXPECT_FALSE(QFileInfo::exists(stored)) << "no stored fax is made anew";
            EXPECT_TRUE(doc.CanSaveAs()) << "the edit can be kept elsewhere";
        }
        if (c.storedGone && !c.copyGone) {
            // Kept elsewhere, with every page.
            ASSERT_TRUE(doc.DoSave(Path("kept.tif")));
            const auto pages = FaxPages::ReadTiff(Path("kept.tif"));
            ASSERT_EQ(pages.size(), 2u);
            EXPECT_EQ(pages[0].pixels.pixel(10, 10), qRgb(0, 0, 0));
        }
        RemoveWorkCopy();
    }
}

TEST_F(ImageEditorArgsTest, WrongUserWorksOnTheStoredFileAndCannotOpenIt)
{
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:mallory", "/C:1"})));
    EXPECT_EQ(g_strWorkFile, stored);
    EXPECT_FALSE(g_bWorkCopy);
    BoxRecorder boxes;
    CToviImageDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(g_strWorkFile));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("打开文件(%1)失败!!!\n原因：该传真文件无法用当前用户解密：文件已损坏，或不属于当前用户。")
                                  .arg(stored));
    // No plain copy is left behind in the private folder.
    const QDir temp(QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(QStringLiteral("Temp")));
    EXPECT_TRUE(temp.entryList(QDir::Files).isEmpty());
}

// What the open says of a stored fax that has no working copy because of the file itself.
TEST_F(ImageEditorArgsTest, StoredFaxThatCannotBeReadIsNamedForWhatIsWrong)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.tif")));
    const std::pair<QString, QString> cases[] = {
        {Path("gone.tif"), QString::fromUtf8("该传真文件不存在。")},
        {Path("folder.tif"), QString::fromUtf8("无法读取该传真文件：") + [this] {
             QFile folder(Path("folder.tif"));
             folder.open(QIODevice::ReadOnly);
             return folder.errorString();
         }()},
    };
    // The system's reason follows.
    ASSERT_GT(cases[1].second.size(), QString::fromUtf8("无法读取该传真文件：").size());
    for (const auto& [stored, reason] : cases) {
        SCOPED_TRACE(stored.toStdString());
        ResetImageArgs();
        ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1"})));
        EXPECT_EQ(g_strWorkFile, stored);
        EXPECT_FALSE(g_bWorkCopy);
        BoxRecorder boxes;
        CToviImageDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(g_strWorkFile));
        EXPECT_EQ(boxes.texts,
                  QStringList{QString::fromUtf8("打开文件(%1)失败!!!\n原因：").arg(stored) + reason});
    }
}

// A cipher module that cannot be had is named as the client names it: missing, or there and
// lacking a function. The module is loaded once in a process: each case runs in a process of its
// own, this test program given a folder of modules and the stored fax.
TEST_F(ImageEditorArgsTest, StoredFaxWithoutAUsableCipherModuleNamesTheModule)
{
    const QString folder = qEnvironmentVariable("EDITOR_MODULE_FOLDER");
    if (!folder.isEmpty()) {
        LazyLibrary::SetModuleFolder(folder);
        const QString stored = qEnvironmentVariable("EDITOR_STORED_FAX");
        ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1"})));
        BoxRecorder boxes;
        CToviImageDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(g_strWorkFile));
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("打开文件(%1)失败!!!\n原因：").arg(stored) +
                                           qEnvironmentVariable("EDITOR_EXPECTED_REASON")});
        return;
    }
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    const std::pair<QString, QString> cases[] = {
        {QString(), QString::fromUtf8("程序安装不完整：缺少加密模块（tovifax_crypto.so）。请重新安装本程序。")},
        {QStringLiteral(PARTIAL_MODULE), QString::fromUtf8("程序安装不完整：加密模块（tovifax_crypto.so）缺少函数"
                                                           "TovifaxSha1InitState，可能属于另一个版本。请重新安装本程序。")},
    };
    for (const auto& [module, reason] : cases) {
        SCOPED_TRACE(module.toStdString());
        QTemporaryDir modules;
        if (!module.isEmpty()) {
            ASSERT_TRUE(QFile::copy(module, QDir(modules.path()).filePath(QStringLiteral("tovifax_crypto.so"))));
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("EDITOR_MODULE_FOLDER"), modules.path());
        environment.insert(QStringLiteral("EDITOR_STORED_FAX"), stored);
        environment.insert(QStringLiteral("EDITOR_EXPECTED_REASON"), reason);
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ImageEditorArgsTest.StoredFaxWithoutAUsableCipherModuleNamesTheModule")});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
    }
}

// Two editor windows on one stored fax: each works on a deciphered copy of its own and each save
// enciphers onto the stored fax. A save over what the other window stored since asks first, as
// for a plain file; its own store it knows, and the next save asks nothing.
TEST_F(ImageEditorArgsTest, SaveOverAStoredFaxAnotherWindowStoredSinceAsksFirst)
{
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1"})));
    ASSERT_TRUE(g_bWorkCopy);
    CToviImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));

    // The other window, as its save does: its copy edited and written, then enciphered back.
    ASSERT_TRUE(DecryptFaxFile(stored, Path("other.tif"), QStringLiteral("alice")));
    {
        CToviImageDoc other;
        ASSERT_TRUE(other.OnOpenDocument(Path("other.tif")));
        other.FillRectangle(QPoint(100, 0), QPoint(140, 40), 0);
        ASSERT_TRUE(other.OnSaveDocument(Path("other.tif")));
    }
    ASSERT_TRUE(EncryptFaxFile(Path("other.tif"), stored, QStringLiteral("alice")));
    const auto storedBytes = [&stored] {
        QFile file(stored);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray theirs = storedBytes();
    const auto blackAt = [&](int x) {
        if (!DecryptFileTo(stored, Path("plain.tif"), QStringLiteral("alice")))
            return false;
        const auto pages = FaxPages::ReadTiff(Path("plain.tif"));
        return pages.size() == 2 && pages[0].pixels.pixel(x, 10) == qRgb(0, 0, 0);
    };

    doc.FillRectangle(QPoint(0, 0), QPoint(40, 40), 0);
    const QString asked =
        QString::fromUtf8("文件(%1)在打开后已被其他程序修改：保存会覆盖这些修改。是否继续保存?").arg(stored);
    {
        // No: the other window's fax stays as it stored it.
        BoxRecorder no(IDNO);
        EXPECT_FALSE(doc.DoSave(g_strWorkFile));
        EXPECT_EQ(no.texts, QStringList{asked});
        EXPECT_EQ(storedBytes(), theirs);
        EXPECT_TRUE(doc.IsModified());
    }
    {
        BoxRecorder yes(IDYES);
        ASSERT_TRUE(doc.DoSave(g_strWorkFile));
        EXPECT_EQ(yes.texts, QStringList{asked});
    }
    EXPECT_TRUE(blackAt(10));
    EXPECT_FALSE(blackAt(110));
    doc.FillRectangle(QPoint(200, 0), QPoint(240, 40), 0);
    BoxRecorder none(IDNO);
    EXPECT_TRUE(doc.DoSave(g_strWorkFile));
    EXPECT_TRUE(none.texts.isEmpty()) << none.texts.join('\n').toStdString();
    EXPECT_TRUE(blackAt(210));
}

TEST_F(ImageEditorArgsTest, CipherRoundTripsAndLeavesTheTargetOnFailure)
{
    QFile empty(Path("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_TRUE(EncryptFaxFile(Path("empty"), Path("empty.enc"), QStringLiteral("u")));
    EXPECT_GT(QFileInfo(Path("empty.enc")).size(), 0);
    ASSERT_TRUE(DecryptFaxFile(Path("empty.enc"), Path("empty.out"), QStringLiteral("u")));
    EXPECT_EQ(QFileInfo(Path("empty.out")).size(), 0);

    // A longer target is replaced whole, not partly overwritten.
    QFile longer(Path("target"));
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(QByteArray(100000, 'x'));
    longer.close();
    ASSERT_TRUE(DecryptFaxFile(Path("empty.enc"), Path("target"), QStringLiteral("u")));
    EXPECT_EQ(QFileInfo(Path("target")).size(), 0);

    // A wrong user or a missing source leaves the target as it was.
    ASSERT_TRUE(EncryptFaxFile(Path("empty"), Path("target"), QStringLiteral("u")));
    const qint64 size = QFileInfo(Path("target")).size();
    EXPECT_FALSE(DecryptFaxFile(Path("empty.enc"), Path("target"), QStringLiteral("v")));
    EXPECT_FALSE(EncryptFaxFile(Path("missing"), Path("target"), QStringLiteral("u")));
    EXPECT_EQ(QFileInfo(Path("target")).size(), size);
}

// The running client's socket, served on a thread of its own while the editor waits for the answer.
class ClientStandIn {
public:
    // Each step on the socket's thread is waited for through a promise made before the thread
    // starts, an order the thread checker of the sanitizer builds sees (it cannot see the one of
    // Qt's blocking calls).
    ClientStandIn()
    {
        m_instance = new CSingleInstance(CSingleInstance::DefaultFolder());
        m_instance->moveToThread(&m_thread);
        QObject::connect(m_instance, &CSingleInstance::ImageSaved, m_instance,
                         [this](quint64 token) {
                             m_token = token;
                             ++m_count;
                         },
                         Qt::DirectConnection);
        std::future<bool> listens = m_listens.get_future();
        m_thread.start();
        QMetaObject::invokeMethod(m_instance, [this] { m_listens.set_value(m_instance->TryAcquire() && m_instance->Listen()); });
        m_listening = listens.get();
    }
    ~ClientStandIn()
    {
        std::future<void> gone = m_deleted.get_future();
        QMetaObject::invokeMethod(m_instance, [this] {
            delete m_instance;
            m_deleted.set_value();
        });
        gone.wait();
        m_thread.quit();
        m_thread.wait();
    }
    bool m_listening = false;
    std::atomic<quint64> m_token{~0ull};
    std::atomic<int> m_count{0};

private:
    std::promise<bool> m_listens;
    std::promise<void> m_deleted;
    QThread m_thread;
    CSingleInstance* m_instance = nullptr;
};

TEST_F(ImageEditorArgsTest, SavingTheWorkingFileTellsTheClientItsToken)
{
    ClientStandIn client;
    ASSERT_TRUE(client.m_listening);
    ASSERT_TRUE(FaxPages::WriteTiff(Path("shown.tif"), {FaxPages::MakePage(1728, 1100, 3)}));
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + Path("shown.tif"), "/U:alice", "/C:0", "/W:77"})));
    CToviImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
    doc.SetPixel(0, 5, 5);
    ASSERT_TRUE(doc.OnSaveDocument(g_strWorkFile));
    EXPECT_EQ(client.m_count.load(), 1);
    EXPECT_EQ(client.m_token.load(), 77u);

    // A stored fax is answered with 0, after it was enciphered again.
    ResetImageArgs();
    const QString stored = WriteStoredFax(Path("stored.tif"), QStringLiteral("alice"));
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + stored, "/U:alice", "/C:1", "/W:77"})));
    CToviImageDoc storedDoc;
    ASSERT_TRUE(storedDoc.OnOpenDocument(g_strWorkFile));
    ASSERT_TRUE(storedDoc.OnSaveDocument(g_strWorkFile));
    EXPECT_EQ(client.m_count.load(), 2);
    EXPECT_EQ(client.m_token.load(), 0u);
}

TEST_F(ImageEditorArgsTest, SavingWithoutAClientStillSaves)
{
    ASSERT_TRUE(FaxPages::WriteTiff(Path("shown.tif"), {FaxPages::MakePage(1728, 1100, 3)}));
    ASSERT_TRUE(CheckImageArgs(ParseImageArgs({"/F:" + Path("shown.tif"), "/U:alice", "/C:0"})));
    CToviImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(g_strWorkFile));
    doc.FillRectangle(QPoint(0, 0), QPoint(20, 20), 0);
    EXPECT_TRUE(doc.OnSaveDocument(g_strWorkFile));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(FaxPages::ReadTiff(Path("shown.tif"))[0].pixels.pixel(5, 2), qRgb(0, 0, 0));
}

} // namespace
