#include "AppMessageBox.h"
#include "CCmdLineParser.h"
#include "CommandLineOptions.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

using Values = std::map<QString, QString>;

TEST(CmdLineParserTest, SplitsSwitchesAndValues)
{
    struct Case {
        const char* line;
        Values values;
    };
    const Case cases[] = {
        {"/F:/tmp/fax.tif /S:quarterly report draft /N:01088888888",
         {{"f", "/tmp/fax.tif"}, {"s", "quarterly report draft"}, {"n", "01088888888"}}},
        {"-f:a.tif /S:x /n:1", {{"f", "a.tif"}, {"s", "x"}, {"n", "1"}}},
        {"/F:\"/tmp/a b/fax.tif\" /S:\"subject /with slash\"", {{"f", "/tmp/a b/fax.tif"}, {"s", "subject /with slash"}}},
        {"/F:\"open quote to the end", {{"f", "open quote to the end"}}},
        {"/F:first /F:second", {{"f", "first"}}},
        {"/?", {{"?", ""}}},
        {"-help", {{"help", ""}}},
        {"/F:", {{"f", ""}}},
        {"/F: /S:x", {{"f", ""}, {"s", "x"}}},
        {"/a /b", {{"a", ""}, {"b", ""}}},
        {"my-folder/fax.tif", {{"folder/fax.tif", ""}}},
        {"plain text", {}},
        {"", {}},
        {"/", {}},
        {"/S:a -N:1", {{"s", "a -N:1"}}},
        {"/:value /N:2", {{"n", "2"}}},
        {"/X:1 trailing", {{"x", "1 trailing"}}},
    };
    for (const Case& c : cases) {
        const CCmdLineParser parser(QString::fromUtf8(c.line));
        EXPECT_EQ(parser.Values(), c.values) << c.line;
    }
}

TEST(CmdLineParserTest, LookupsLowerTheKey)
{
    CCmdLineParser parser(QStringLiteral("/F:x /Empty"));
    EXPECT_TRUE(parser.HasKey(QStringLiteral("F")));
    EXPECT_TRUE(parser.HasValue(QStringLiteral("f")));
    EXPECT_TRUE(parser.HasKey(QStringLiteral("EMPTY")));
    EXPECT_FALSE(parser.HasValue(QStringLiteral("empty")));
    EXPECT_EQ(parser.GetValue(QStringLiteral("F")), QStringLiteral("x"));
    EXPECT_TRUE(parser.GetValue(QStringLiteral("missing")).isNull());
    EXPECT_FALSE(parser.GetValue(QStringLiteral("empty")).isNull());
    parser.Parse(QStringLiteral("/N:1"));
    EXPECT_FALSE(parser.HasKey(QStringLiteral("f")));
    EXPECT_EQ(parser.CmdLine(), QStringLiteral("/N:1"));
}

TEST(CommandLineOptionsTest, ResultsUsageTextAndKeptValues)
{
    QStringList shown;
    MsgBox::setHandler([&shown](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
        EXPECT_EQ(caption, QStringLiteral("提示"));
        EXPECT_EQ(flags, 0x30u);
        shown.append(text);
        return IDOK;
    });
    struct Case {
        const char* line;
        bool result;
        bool usage;
        const char* file;
        const char* subject;
        const char* number;
    };
    // Each row runs after the one before: an absent option keeps the earlier value.
    const Case cases[] = {
        {"/F:/tmp/a.tif /S:合同 第二版 /N:123", true, false, "/tmp/a.tif", "合同 第二版", "123"},
        {"/F:/tmp/b.tif", false, false, "/tmp/b.tif", "合同 第二版", "123"},
        {"/F: /S:x", false, false, "/tmp/b.tif", "x", "123"},
        {"/? /F:c /S:d /N:4", false, true, "c", "d", "4"},
        {"-help", false, true, "c", "d", "4"},
        {"", false, false, "c", "d", "4"},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(CheckCommandLineOptions(CCmdLineParser(QString::fromUtf8(c.line))), c.result) << c.line;
        EXPECT_EQ(shown.size(), c.usage ? 1 : 0) << c.line;
        if (c.usage && !shown.isEmpty()) {
            EXPECT_EQ(shown[0], QStringLiteral("可用的命令行选项:\n/F:<传真文件>\n/S:<传真主题>\n/N:<传真号码>\n"));
        }
        EXPECT_EQ(GetCmdOptionFile(), QString::fromUtf8(c.file)) << c.line;
        EXPECT_EQ(GetCmdOptionSubject(), QString::fromUtf8(c.subject)) << c.line;
        EXPECT_EQ(GetCmdOptionNumber(), QString::fromUtf8(c.number)) << c.line;
    }
    MsgBox::setHandler(nullptr);
}

// A later start hands its command line to the running client, which works in another folder:
// every file it names is made absolute in the folder of the start that named it, and nothing
// else is touched.
TEST(CommandLineOptionsTest, FilesAreMadeAbsoluteInTheStartsOwnFolder)
{
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList expected;
    };
    const QString s = QStringLiteral("/S:季度");
    const Case cases[] = {
        {"a relative F value", {QStringLiteral("/F:test.pdf"), s, QStringLiteral("/N:1")},
         {QStringLiteral("/F:/home/u/docs/test.pdf"), s, QStringLiteral("/N:1")}},
        {"lower case, a dash and a sub-folder", {QStringLiteral("-f:../out/a.tif")}, {QStringLiteral("-f:/home/u/docs/../out/a.tif")}},
        {"an absolute F value stays", {QStringLiteral("/F:/tmp/a.tif")}, {QStringLiteral("/F:/tmp/a.tif")}},
        {"a value with a blank", {QStringLiteral("/F:传真 一.tif")}, {QStringLiteral("/F:/home/u/docs/传真 一.tif")}},
        // "/F:my" "file.pdf" reads as the value "my file.pdf": it stays one path.
        {"an F value that runs on", {QStringLiteral("/F:my"), QStringLiteral("file.pdf"), QStringLiteral("/N:1")},
         {QStringLiteral("/F:/home/u/docs/my file.pdf"), QStringLiteral("/N:1")}},
        // A subject of several words is a subject, whatever files lie in the folder.
        {"a subject that runs on", {QStringLiteral("/S:月度"), QStringLiteral("报告"), QStringLiteral("/F:a.tif")},
         {QStringLiteral("/S:月度"), QStringLiteral("报告"), QStringLiteral("/F:/home/u/docs/a.tif")}},
        {"a list of files", {QStringLiteral("a.tif"), QStringLiteral("sub/b.tif"), QStringLiteral("/tmp/c.tif")},
         {QStringLiteral("/home/u/docs/a.tif"), QStringLiteral("/home/u/docs/sub/b.tif"), QStringLiteral("/tmp/c.tif")}},
        {"a file after a switch without value", {QStringLiteral("/?"), QStringLiteral("a.tif")},
         {QStringLiteral("/?"), QStringLiteral("/home/u/docs/a.tif")}},
        {"a file after a quoted value", {QStringLiteral("/S:a b"), QStringLiteral("a.tif")},
         {QStringLiteral("/S:a b"), QStringLiteral("/home/u/docs/a.tif")}},
        {"an empty F value and an empty argument", {QStringLiteral("/F:"), QString()}, {QStringLiteral("/F:"), QString()}},
        // The running client reads a quoted value up to the next quote: it is made absolute inside
        // the quotes, and what follows the closing quote stays as it was.
        {"a value the user quoted", {QStringLiteral("/F:\"my a.tif\"")}, {QStringLiteral("/F:\"/home/u/docs/my a.tif\"")}},
        {"a quoted absolute value stays", {QStringLiteral("/F:\"/tmp/a.tif\"")}, {QStringLiteral("/F:\"/tmp/a.tif\"")}},
        {"a quote left open", {QStringLiteral("/f:\"sub/a.tif")}, {QStringLiteral("/f:\"/home/u/docs/sub/a.tif")}},
        {"an empty quoted value", {QStringLiteral("/F:\"\""), QStringLiteral("b.tif")},
         {QStringLiteral("/F:\"\""), QStringLiteral("/home/u/docs/b.tif")}},
        {"an empty argument alone", {QString()}, {QString()}},
        // An unquoted value runs on until an argument starting with '/': a dash does not end it.
        {"a value that runs on over a dash", {QStringLiteral("/F:a"), QStringLiteral("-n:1"), QStringLiteral("/S:x")},
         {QStringLiteral("/F:/home/u/docs/a -n:1"), QStringLiteral("/S:x")}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteFileArguments(c.arguments, QStringLiteral("/home/u/docs")), c.expected) << c.what;
}

// A handed-over command line is read as options when one of its words is an option of the client;
// otherwise each word is a file, also a path that holds a '-' or starts with '/'.
TEST(CommandLineOptionsTest, WhichWordsAreOptions)
{
    for (const char* option : {"/F:a.tif", "-f:\"a b.tif\"", "/S:", "/n:123", "/F", "-N", "/?", "-help", "/HELP"})
        EXPECT_TRUE(IsClientOption(QString::fromUtf8(option))) << option;
    for (const char* file : {"/f/a.tif", "/srv/a.tif", "/n1.tif", "/home/u/my -n:1.tif", "a.tif", "-x.tif", "/?x", "/helper.pdf", ""})
        EXPECT_FALSE(IsClientOption(QString::fromUtf8(file))) << file;
}

} // namespace
