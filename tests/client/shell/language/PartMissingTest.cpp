// The one message that names a missing part of the installation, and the client's report of a
// library bound at its first use that cannot be loaded.
#include "LazyLibrary.h"
#include "MsgBox.h"
#include "CommonDigest.h"
#include "PartMissing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PartMissingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            m_boxes << caption + QLatin1Char('|') + text;
            m_flags = flags;
            return IDOK;
        });
    }
    void TearDown() override
    {
        LazyLibrary::SetMissingReport(nullptr);
        MsgBox::setHandler(nullptr);
    }

    QStringList m_boxes;
    unsigned int m_flags = 0;
};

TEST_F(PartMissingTest, EachPartIsNamedWithItsFile)
{
    struct Case {
        unsigned int part;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {PART_CIPHER_MODULE, "tovifax_crypto.so", "程序安装不完整：缺少加密模块（tovifax_crypto.so）。请重新安装本程序。"},
        {PART_IMAGE_LIBRARY, "libtiff.so.6", "程序安装不完整：缺少传真图像库（libtiff.so.6）。请重新安装本程序。"},
        {PART_DATABASE_ENGINE, "libsqlcipher.so.0", "程序安装不完整：缺少数据库引擎（libsqlcipher.so.0）。请重新安装本程序。"},
        {PART_LIBRARY, "libother.so.1", "程序安装不完整：缺少程序库（libother.so.1）。请重新安装本程序。"},
        {PART_DOWNLOAD_MODULE, "tovifax_webget.so", "程序安装不完整：缺少下载模块（tovifax_webget.so）。请重新安装本程序。"},
        {PART_AUDIO_MODULE, "tovifax_audio.so", "程序安装不完整：缺少声音模块（tovifax_audio.so）。请重新安装本程序。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartMissingText(c.part, QString::fromLatin1(c.file)), QString::fromUtf8(c.text)) << c.file;
    EXPECT_EQ(CipherModuleFile(), QStringLiteral("tovifax_crypto.so"));
}

// Reported where the library was needed (a page being read), shown once that work is done.
TEST_F(PartMissingTest, ALibraryThatCannotBeLoadedIsShownAfterTheWorkThatNeededIt)
{
    InstallPartMissingReport();
    LazyLibrary::ReportMissing(QStringLiteral("libtiff.so.6"), QStringLiteral("cannot open shared object file"));
    LazyLibrary::ReportMissing(QStringLiteral("libsqlcipher.so.0"), QStringLiteral("wrong ELF class"));
    LazyLibrary::ReportMissing(QStringLiteral("tovifax_audio.so"), QStringLiteral("cannot open shared object file"));
    EXPECT_TRUE(m_boxes.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_boxes, (QStringList{
                           QString::fromUtf8("提示|程序安装不完整：缺少传真图像库（libtiff.so.6）。请重新安装本程序。"),
                           QString::fromUtf8("提示|程序安装不完整：缺少数据库引擎（libsqlcipher.so.0）。请重新安装本程序。"),
                           QString::fromUtf8("提示|程序安装不完整：缺少声音模块（tovifax_audio.so）。请重新安装本程序。")}));
    EXPECT_EQ(m_flags, unsigned(MB_OK | MB_ICONWARNING));
}

// A cipher module that is there but lacks a function (another build's) is named with that
// function, not called missing. The module is loaded once in a process: the case runs in a process
// of its own, this test program given a folder that holds such a module.
TEST_F(PartMissingTest, ACipherModuleThatLacksAFunctionIsNamedWithIt)
{
    const QString folder = qEnvironmentVariable("PART_MISSING_MODULE_FOLDER");
    if (!folder.isEmpty()) {
        LazyLibrary::SetModuleFolder(folder);
        EXPECT_FALSE(CipherModuleOrWarn(nullptr));
        EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8("提示|程序安装不完整：加密模块（tovifax_crypto.so）缺少函数TovifaxSha1InitState，"
                                                         "可能属于另一个版本。请重新安装本程序。")});
        return;
    }
    QTemporaryDir modules;
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARTIAL_MODULE), QDir(modules.path()).filePath(QStringLiteral("tovifax_crypto.so"))));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PART_MISSING_MODULE_FOLDER"), modules.path());
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PartMissingTest.ACipherModuleThatLacksAFunctionIsNamedWithIt")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
}

} // namespace
