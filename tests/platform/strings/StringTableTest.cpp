/*
 * Checks a generated string table, the parser behind it and the generator program. The table tests
 * query a sample table and an empty one by id. The parser tests pass text to parseStringTable and
 * look at the rows or the error it fills in. The last test runs the generator as its own process
 * twice with the same arguments, on a filled disk and after space is freed, so the second run
 * shows that the arguments were not what failed the first.
 */
#include "FullDisk.h"
#include "SampleStringTable.h"
#include "StringTableParse.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(StringTable, GeneratedTableFindsEveryRowById)
{
    const StringTable& table = SampleStringTable();
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.text(1647), QString::fromUtf16(u"提示"));
    EXPECT_EQ(table.text(300), QString::fromUtf16(u"第三\n行\t制表\\反斜杠"));
    EXPECT_EQ(table.text(7), QStringLiteral("plain \"quoted\" ?? text"));
    // Row 20 exists with an empty text. text() compares equal to QString() for it just as for id
    // 99999, so contains() is what tells the two apart.
    EXPECT_TRUE(table.contains(20));
    EXPECT_EQ(table.text(20), QString());
    EXPECT_FALSE(table.contains(8));
    EXPECT_EQ(table.find(8), nullptr);
    EXPECT_EQ(table.text(0), QString());
    EXPECT_EQ(table.text(99999), QString());
}

TEST(StringTable, EmptyTableFindsNothing)
{
    const StringTable table(nullptr, 0);
    EXPECT_FALSE(table.contains(1));
    EXPECT_TRUE(table.text(1).isNull());
}

TEST(StringTableParse, FaultsNameTheirLine)
{
    struct Case {
        const char* content;
        const char* error; // nullptr: parses
    };
    const Case cases[] = {
        {"", nullptr},
        {"\xEF\xBB\xBF" "1\ta\n", nullptr},
        {"# only a comment\n\n", nullptr},
        {"1\ta\n2 b\n", "line 2: no TAB"},
        {"x1\ta\n", "line 1: the id \"x1\""},
        {"\ta\n", "line 1: the id \"\""},
        {"-1\ta\n", "line 1: the id"},
        {"1234567890\ta\n", "line 1: the id"},
        {"1\ta\n\n1\tb\n", "line 3: the id 1 appears twice"},
        {"1\ta\\x\n", "line 1: unknown escape \\x"},
        {"1\ta\\\n", "line 1: the text ends in a lone backslash"},
        {"1\t\xD6\xD0\n", "line 1: the text is not UTF-8"},
        {"1\t\xED\xA0\x80\n", "line 1: the text is not UTF-8"},
        {"1\t\xE4\xB8\n", "line 1: the text is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::map<unsigned int, std::string> rows;
        std::string error;
        const bool ok = parseStringTable(c.content, rows, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            // rfind from position 0 can match nowhere but at the start, so c.error is a prefix and
            // the rest of the message is free.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

TEST(StringTableParse, TabsInsideTheTextStay)
{
    std::map<unsigned int, std::string> rows;
    std::string error;
    ASSERT_TRUE(parseStringTable("5\ta\tb\r\n", rows, error));
    EXPECT_EQ(rows.at(5), "a\tb");
}

// The generator on a full disk: its outputs are small enough to stay in the writer's buffer, so
// the disk refuses them only at the close. It must end with an error naming the system's reason
// and leave no cut source for the build to take as up to date.
TEST(StringTableGen, AnOutputTheDiskRefusesFailsAndLeavesNothing)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME"));
    FullDisk disk(folder, 1024 * 1024);
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(disk.Fill());
    QProcess generator;
    generator.start(QStringLiteral(STRINGGEN_PROGRAM),
                    {QStringLiteral(SAMPLE_TABLE), QStringLiteral("Sample"), folder + QStringLiteral("/Out.cpp"),
                     folder + QStringLiteral("/Out.h")});
    ASSERT_TRUE(generator.waitForFinished(30000));
    // An exit code means something after a normal exit; a crash must not pass for a refusal.
    EXPECT_EQ(generator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(generator.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(generator.readAllStandardError()).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Out.cpp")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Out.h")));

    disk.Free();
    generator.start(QStringLiteral(STRINGGEN_PROGRAM),
                    {QStringLiteral(SAMPLE_TABLE), QStringLiteral("Sample"), folder + QStringLiteral("/Out.cpp"),
                     folder + QStringLiteral("/Out.h")});
    ASSERT_TRUE(generator.waitForFinished(30000));
    EXPECT_EQ(generator.exitCode(), 0);
    QFile source(folder + QStringLiteral("/Out.cpp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The text is written as octal UTF-8 bytes: \346\217\220 is E6 8F 90, the first character of
    // row 1647.
    EXPECT_TRUE(source.readAll().contains("{1647u, \"\\346\\217\\220\\347\\244\\272\"}"));
}
