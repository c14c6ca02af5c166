/*
 * Checks CCsvReader by writing small files, loading them and comparing the columns, rows and
 * counts it reports. The tests go from the splitting of a single line, through whole files and
 * repeated loads, to text encodings, and end with the two static helpers that count and split
 * fields. Files are written as raw bytes, so line ends, byte order marks and code pages are
 * exactly what a test spells out.
 */
#include "../../../linkwork/common/LocaleGuard.h"
#include "CCsvReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// An existing file of that name is replaced, which lets the line cases reuse lines.csv. The QFile
// goes out of scope on return, so the bytes are flushed and the file closed before the caller
// loads it.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Q stands for the double quote.
QByteArray Q(const char* text)
{
    return QByteArray(text).replace('Q', '"');
}

// Each expected list is a header followed by its values. A short row adds nothing to the columns
// it lacks, and surplus fields are dropped. Each quote of a doubled pair inside a quoted field
// turns into a blank, giving two blanks between x and y. An unclosed quote makes the rest of the
// line one field, with the quote kept.
TEST(CCsvReader, Lines)
{
    const struct {
        const char* header;
        const char* data;
        std::vector<QStringList> columns;
    } cases[] = {
        {"a,b", "1,2", {{"a", "1"}, {"b", "2"}}},
        {"a,b", "1", {{"a", "1"}, {"b"}}},
        {"a,b", "1,2,3", {{"a", "1"}, {"b", "2"}}},
        {"a,b", "1,2,3,4", {{"a", "1"}, {"b", "2"}}},
        {"a,b", "Qx,yQ,2", {{"a", "x,y"}, {"b", "2"}}},
        {"a,b", "1,Qx,yQ", {{"a", "1"}, {"b", "x,y"}}},
        {"a,b", "Q p Q,q", {{"a", "p"}, {"b", "q"}}},
        {"a,b", "QxQQyQ,2", {{"a", "x  y"}, {"b", "2"}}},
        {"a,b", "Qopen,2", {{"a", Q("Qopen,2")}, {"b"}}},
        {"Qa,bQ,c", "1,2", {{"a,b", "1"}, {"c", "2"}, {}}},
        {" a , b ", " 1 ,\t2\t", {{"a", "1"}, {"b", "2"}}},
        {"a,b", ",", {{"a", ""}, {"b", ""}}},
    };
    for (const auto& c : cases) {
        const QString path = WriteFile("lines.csv", Q(c.header) + "\r\n" + Q(c.data) + "\r\n");
        CCsvReader reader(path);
        ASSERT_TRUE(reader.Load()) << c.header << " / " << c.data;
        EXPECT_EQ(reader.GetColumnCount(), int(c.columns.size())) << c.data;
        EXPECT_EQ(reader.GetRowCount(), 1) << c.data;
        for (const QStringList& expected : c.columns) {
            // An empty list stands for a column that is counted but has no header to ask for. The
            // header with a quoted comma needs it: its three comma-separated parts set the count,
            // yet splitting yields only two names.
            if (expected.isEmpty())
                continue;
            // The stale entry proves that GetColumn replaces the list instead of appending to it.
            QStringList column{"stale"};
            ASSERT_TRUE(reader.GetColumn(expected.first(), column)) << c.data;
            EXPECT_EQ(column, expected) << c.header << " / " << c.data;
        }
    }
}

TEST(CCsvReader, Files)
{
    CCsvReader reader;
    EXPECT_FALSE(reader.Load()) << "no path";
    EXPECT_FALSE(reader.Load(WriteFile("empty.csv", ""))) << "empty file";
    EXPECT_FALSE(reader.Load(WriteFile("one.csv", "only\n1\n2\n"))) << "one column";
    EXPECT_FALSE(reader.Load(QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath("missing.csv")));
    QStringList column{"kept"};
    // After failed loads there is no column to find, and a failed look-up must leave the caller's
    // list untouched.
    EXPECT_FALSE(reader.GetColumn("only", column));
    EXPECT_EQ(column, QStringList({"kept"}));

    // The empty line counts as a row but adds no value to a column, so four rows give three values
    // under No. A position in a column is therefore not a row number; Rows() keeps the empty line
    // in its place. The last line is read although no line break ends it.
    ASSERT_TRUE(reader.Load(WriteFile("batch.csv", "No,Pages\n1001,1-3\n\n1002,2\n1003")));
    EXPECT_EQ(reader.GetRowCount(), 4) << "empty lines count as rows";
    ASSERT_TRUE(reader.GetColumn("No", column));
    EXPECT_EQ(column, QStringList({"No", "1001", "1002", "1003"}));
    EXPECT_FALSE(reader.GetColumn("no", column)) << "headers compare with their case";
    EXPECT_FALSE(reader.GetColumn("Missing", column));
    // Row by row each line keeps its own fields: the short last line has no second field.
    EXPECT_EQ(reader.Rows(), (std::vector<QStringList>{{"1001", "1-3"}, {}, {"1002", "2"}, {"1003"}}));
    EXPECT_EQ(reader.ColumnIndex("Pages"), 1);
    EXPECT_EQ(reader.ColumnIndex("pages"), -1);

    ASSERT_TRUE(reader.Load(WriteFile("second.csv", "x,y\n7,8\n")));
    EXPECT_EQ(reader.GetRowCount(), 1) << "a second load starts counting afresh";
    EXPECT_FALSE(reader.GetColumn("No", column)) << "the first file's columns are gone";
    EXPECT_EQ(reader.Rows(), (std::vector<QStringList>{{"7", "8"}})) << "and its rows";
    ASSERT_TRUE(reader.GetColumn("y", column));
    EXPECT_EQ(column, QStringList({"y", "8"}));

    // The byte order mark has to be removed before the header is split, or it would stick to the
    // first column's name and the look-up would fail.
    ASSERT_TRUE(reader.Load(WriteFile("utf8.csv", "\xEF\xBB\xBF" + QString::fromUtf8("申请编号,发送页\nA-1,1-2\n").toUtf8())));
    ASSERT_TRUE(reader.GetColumn(QString::fromUtf8("申请编号"), column));
    EXPECT_EQ(column, QStringList({QString::fromUtf8("申请编号"), "A-1"}));
}

TEST(CCsvReader, TextInTheSystemCodePage)
{
    // A batch list as a Chinese spreadsheet saves it: GBK, which a zh_CN system reads as 936.
    const LocaleGuard chinese("zh_CN.UTF-8");
    // Load() without an argument reads the path given to the constructor. The guard lives until
    // the end of the test, so the UTF-8 file further down is loaded under the same Chinese locale.
    CCsvReader reader(WriteFile("gbk.csv", "\xc9\xea\xc7\xeb\xb1\xe0\xba\xc5,\xb7\xa2\xcb\xcd\xd2\xb3\r\nA-1,1-2\r\n"));
    ASSERT_TRUE(reader.Load());
    QStringList column;
    ASSERT_TRUE(reader.GetColumn(QString::fromUtf8("发送页"), column));
    EXPECT_EQ(column, QStringList({QString::fromUtf8("发送页"), "1-2"}));

    // The same list saved as UTF-8 without a byte order mark is read as UTF-8 all the same.
    ASSERT_TRUE(reader.Load(WriteFile("utf8-plain.csv", QString::fromUtf8("申请编号,发送页\r\n订单1,1|3\r\n").toUtf8())));
    ASSERT_TRUE(reader.GetColumn(QString::fromUtf8("申请编号"), column));
    EXPECT_EQ(column, QStringList({QString::fromUtf8("申请编号"), QString::fromUtf8("订单1")}));
}

// A line without a comma counts as 0 fields, not 1, in line with Load refusing a file of one
// column. Commas inside quotes are counted too, hence 3 for a line that splits into two.
TEST(CCsvReader, CountFieldsAndSplitLine)
{
    EXPECT_EQ(CCsvReader::CountFields(""), 0);
    EXPECT_EQ(CCsvReader::CountFields("abc"), 0);
    EXPECT_EQ(CCsvReader::CountFields(","), 2);
    EXPECT_EQ(CCsvReader::CountFields(Q("Qa,bQ,c")), 3);

    std::vector<QStringList> columns(2);
    // Neither an empty line nor an empty column vector can be split. The later check that
    // columns[0] holds just 1 also shows that this failed call added nothing.
    EXPECT_FALSE(CCsvReader::SplitLine("", columns, 2));
    std::vector<QStringList> none;
    EXPECT_FALSE(CCsvReader::SplitLine("1,2", none, 2));
    EXPECT_TRUE(CCsvReader::SplitLine("1,2", columns, 2));
    EXPECT_EQ(columns[0], QStringList({"1"}));
    EXPECT_EQ(columns[1], QStringList({"2"}));
}

} // namespace
