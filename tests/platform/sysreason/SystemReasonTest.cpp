#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The C library in the client's state: messages in Chinese, characters in GBK (as the client sets
// them for simplified Chinese), whatever the machine's own locale is. Where the machine lacks one of
// these locales the library answers in English instead: the reasons must come out the same.
class ClientLocale
{
public:
    ClientLocale() : m_messages(std::setlocale(LC_MESSAGES, nullptr)), m_ctype(std::setlocale(LC_CTYPE, nullptr))
    {
        m_applied = std::setlocale(LC_MESSAGES, "zh_CN.UTF-8") != nullptr;
        m_applied = std::setlocale(LC_CTYPE, "zh_CN.GBK") != nullptr && m_applied;
    }
    ~ClientLocale()
    {
        std::setlocale(LC_MESSAGES, m_messages.c_str());
        std::setlocale(LC_CTYPE, m_ctype.c_str());
    }
    const char* State() const { return m_applied ? "C library in zh_CN, GBK" : "C library in English (a locale is missing)"; }

private:
    std::string m_messages;
    std::string m_ctype;
    bool m_applied = false;
};

} // namespace

TEST(SystemReasonTest, EachCommonErrorHasTheProgramsOwnText)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EACCES, "权限被拒绝"},       {EPERM, "不允许的操作"},       {EROFS, "只读文件系统"},
        {ENOSPC, "设备上没有空间"},   {EDQUOT, "超出磁盘配额"},       {EFBIG, "文件过大"},
        {ENOENT, "没有那个文件或文件夹"}, {ENOTDIR, "不是文件夹"},     {EEXIST, "文件已存在"},
        {EBUSY, "设备或资源忙"},       {EIO, "输入/输出错误"},        {ENAMETOOLONG, "文件名过长"},
        {EXDEV, "不能跨文件系统移动"}, {ECONNREFUSED, "连接被拒绝"}, {ETIMEDOUT, "连接超时"},
        {EAGAIN, "资源暂时不可用"},
    };
    for (const bool client : {false, true}) {
        std::unique_ptr<ClientLocale> locale(client ? new ClientLocale : nullptr);
        SCOPED_TRACE(locale ? locale->State() : "the test's own locale");
        for (const auto& c : cases)
            EXPECT_EQ(SystemReason(c.error), QString::fromUtf8(c.text)) << c.error;
        // Any other error by its symbol, never by the C library's words.
        EXPECT_EQ(SystemReason(ENOTSOCK), QStringLiteral("系统错误 ENOTSOCK（%1）").arg(ENOTSOCK));
        EXPECT_TRUE(SystemReason(0).isEmpty());
    }
}

// Qt words a failed open in the C library's words (for all but a few errors): under the client's
// code page they were GBK bytes read as UTF-8.
TEST(SystemReasonTest, AQtFileErrorIsToldInTheProgramsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ClientLocale locale;
    SCOPED_TRACE(locale.State());
    QFile below(plain + "/below");
    ASSERT_FALSE(below.open(QIODevice::WriteOnly));
    EXPECT_EQ(FileErrorNumber(below.errorString()), ENOTDIR) << below.errorString().toStdString();
    EXPECT_EQ(FileReason(below), QStringLiteral("不是文件夹"));
    QFile missing(dir.filePath("missing/file"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileReason(missing), QStringLiteral("没有那个文件或文件夹"));
    // The program's own text is known again (a reason passed on twice), one of Qt's own stays.
    EXPECT_EQ(FileErrorNumber(QStringLiteral("只读文件系统")), EROFS);
    EXPECT_EQ(FileReason(QStringLiteral("Unknown error")), QStringLiteral("Unknown error"));
    // The step Qt names before the system's words stays, the words are the program's.
    EXPECT_EQ(FileReason(QStringLiteral("execve: ") + qt_error_string(EACCES)), QStringLiteral("execve: 权限被拒绝"));
    EXPECT_EQ(FileReason(QStringLiteral("execve: ") + qt_error_string(EROFS)), QStringLiteral("execve: 只读文件系统"));
    EXPECT_EQ(FileErrorNumber(QString()), 0);
}

TEST(SystemReasonTest, TheEnginesRefusalsHaveTheProgramsText)
{
    const struct {
        int code;
        int system;
        const char* text;
    } cases[] = {
        {8, 0, "数据库文件为只读，不能写入"},          // SQLITE_READONLY
        {1032, 0, "数据库文件为只读，不能写入"},       // SQLITE_READONLY_DBMOVED: the file replaced
        {13, 0, "数据库所在的磁盘已满"},               // SQLITE_FULL
        {13, ENOSPC, "数据库所在的磁盘已满（设备上没有空间）"},
        {5, 0, "数据库正被另一个程序使用"},            // SQLITE_BUSY
        {6, 0, "数据库正被另一个程序使用"},            // SQLITE_LOCKED
        {11, 0, "数据库文件已损坏，或不是本系统的数据库"}, // SQLITE_CORRUPT
        {26, 0, "数据库文件已损坏，或不是本系统的数据库"}, // SQLITE_NOTADB
        {14, EACCES, "无法打开数据库文件（权限被拒绝）"}, // SQLITE_CANTOPEN
        {10, EFBIG, "数据库文件读写出错（文件过大）"},  // SQLITE_IOERR
        {3, 0, "没有访问数据库的权限"},                // SQLITE_PERM
        {1, 0, "数据库出错（代码 1）"},                // SQLITE_ERROR: a fault of the statement
        {0, EROFS, "只读文件系统"},                    // the database layer's own, with the system's reason
        {0, 0, "数据库出错"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseReason(c.code, c.system), QString::fromUtf8(c.text)) << c.code << " " << c.system;
}
