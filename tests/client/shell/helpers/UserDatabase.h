#pragma once
// Fixture of the helpers that read the user's tables: every test opens a fresh user database
// (a real encrypted file in the test's data folder) and closes it afterwards.
#include "CClientDBManager.h"

#include <QString>

#include <gtest/gtest.h>

class UserDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString user = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
        user.replace(QLatin1Char('/'), QLatin1Char('_'));
        ASSERT_TRUE(CClientDBManager::ConnectDB(user.left(120)));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }
};
