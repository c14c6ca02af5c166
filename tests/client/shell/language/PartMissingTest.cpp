// The one message that names a missing part of the installation, and the client's report of a
// library bound at its first use that cannot be loaded.
#include "LazyLibrary.h"
#include "MsgBox.h"
#include "CommonDigest.h"
#include "PartMissing.h"

#include <QCoreApplication>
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

} // namespace
