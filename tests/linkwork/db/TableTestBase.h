#pragma once
// Fixture of the table tests: each test opens a fresh user's database and can look at the
// stored rows from outside the table classes.
#include "CClientDBManager.h"
#include "CppSQLite3Query.h"

#include <QString>

#include <gtest/gtest.h>

#include <mutex>

class TableTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString user = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                       + QString::fromLatin1(info->name());
        user.replace(QLatin1Char('/'), QLatin1Char('_')); // typed tests: "Suite/0"
        ASSERT_TRUE(CClientDBManager::ConnectDB(user.left(120)));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    static int Scalar(const char* sql)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        return CClientDBManager::ExecScalar(sql);
    }
    static void Exec(const char* sql)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute(sql));
    }
    // The first field of the first row as it is stored (escaped form of a text).
    static QString StoredText(const char* sql)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        CppSQLite3Query query;
        query.Open(sql);
        return query.IsEOF() ? QStringLiteral("<no row>") : query.GetFieldText(0);
    }
};

// A text that would break a statement built by pasting: an apostrophe, an escape character,
// characters above 127 and outside the basic plane, LIKE wildcards.
inline QString Awkward()
{
    return QString::fromUtf8("O'Brien = 50% _x_ 中文 \xF0\x9F\x93\xA0 '); DROP TABLE TCAudit; --");
}
