#include "CClientDBManager.h"
#include "CommonPaths.h"
#include "DatabaseRefusal.h"
#include "FileRightsBindRoot.h"
#include "LanguageTable.h"
#include "UiString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr unsigned int IDS_PREFERENCES_NOT_STORED = 40514;

// The C library as the client leaves it at its start under the desktop's LANG: the desktop's
// locale for everything, then the code page of simplified Chinese for the characters. The test
// puts it back afterwards.
class ClientStartLocale
{
public:
    explicit ClientStartLocale(const char* lang) : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"})
            qunsetenv(name);
        qputenv("LANG", lang);
        m_desktop = std::setlocale(LC_ALL, "") != nullptr;
        m_codePage = ApplyLanguageCodePage(0x0804);
    }
    ~ClientStartLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    // Where the machine lacks a locale the C library answers otherwise (in English, in another
    // code page): the text told must be the same all the same.
    std::string State() const
    {
        return std::string("LANG taken: ") + (m_desktop ? "yes" : "no") + ", GBK taken: " + (m_codePage ? "yes" : "no");
    }

private:
    std::string m_saved;
    bool m_desktop = false;
    bool m_codePage = false;
};

class DatabaseRefusalTest : public ::testing::Test {
protected:
    void TearDown() override { CClientDBManager::Disconnect(); }
};

} // namespace

// A data folder that may not be written, at log-on: the folder and the reason in the user's
// words, under a Chinese desktop (where the C library's reason came in GBK, read as UTF-8) and an
// English one (where it came in English inside the Chinese sentence).
TEST_F(DatabaseRefusalTest, AReadOnlyDataFolderAtLogOnIsToldInTheProgramsWordsUnderEveryLocale)
{
    const QString users = QDir::cleanPath(GetUsersDir());
    const QString data = QFileInfo(users).path();
    const QFileDevice::Permissions usual = QFile::permissions(data);
    for (const char* lang : {"zh_CN.UTF-8", "C.UTF-8"}) {
        SCOPED_TRACE(lang);
        const ClientStartLocale locale(lang);
        SCOPED_TRACE(locale.State());
        QDir(users).removeRecursively();
        bool opened = true;
        {
            ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const FileRightsBindRoot bound;
            ASSERT_TRUE(bound.Active());
            opened = CClientDBManager::ConnectDB("demo2");
        }
        ASSERT_TRUE(QFile::setPermissions(data, usual));
        EXPECT_FALSE(opened);
        EXPECT_EQ(DatabaseRefusalReason(), QStringLiteral("无法建立用户文件夹“%1”（权限被拒绝）").arg(users + "/demo2"))
            << qPrintable(DatabaseRefusalReason());
    }
}

// The database file replaced under the open database (another client's compaction): the engine
// then refuses every write as to a read-only database, and the user is told so in Chinese.
TEST_F(DatabaseRefusalTest, AReadOnlyDatabaseIsToldInTheProgramsWords)
{
    const ClientStartLocale locale("C.UTF-8");
    ASSERT_TRUE(CClientDBManager::ConnectDB("alice"));
    const QString path = CClientDBManager::m_strDBPath;
    ASSERT_TRUE(QFile::copy(path, path + ".copy"));
    ASSERT_EQ(std::rename(QFile::encodeName(path + ".copy").constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_FALSE(CClientDBManager::Guard("test", false, [] { return CClientDBManager::Execute("CREATE TABLE Written(x);"); }));
    EXPECT_EQ(FillUiText(LoadUiString(IDS_PREFERENCES_NOT_STORED), {DatabaseRefusalReason()}),
              QStringLiteral("退出时您的选项（自动接收发传真的间隔、直接打印和默认打印机）未能保存到本地数据库："
                             "数据库文件为只读，不能写入。下次登录时仍使用上次保存的这些选项。"))
        << qPrintable(DatabaseRefusalReason());
}
