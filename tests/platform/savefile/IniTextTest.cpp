#include "IniText.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTime>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct PinnedCase
{
    const char* name;
    QString key;
    QVariant value;
    QByteArray file;  // the whole file, written by hand from the INI form QSettings reads
};

std::vector<PinnedCase> PinnedCases()
{
    return {
        {"AccountKey", "Software/ToviFaxC/UserInfo/demo/UsrAccount", QString("demo"),
         "[Software]\nToviFaxC\\UserInfo\\demo\\UsrAccount=demo\n"},
        {"TopLevelNumber", "BaseColor", 0xCD7412u, "[General]\nBaseColor=13464594\n"},
        {"SectionNamedGeneral", "General/Resolution", 1, "[%General]\nResolution=1\n"},
        {"Bool", "RunNotifyProgram", true, "[General]\nRunNotifyProgram=true\n"},
        {"KeyCharacters", "a b%c/d.e_f-g/\u4f20", QString("x"), "[a%20b%25c]\nd.e_f-g\\%U4F20=x\n"},
        {"Separators", "v", QString("a,b;c=d"), "[General]\nv=\"a,b;c=d\"\n"},
        // Each reason to quote alone, as QSettings quotes it.
        {"SemicolonAlone", "v", QString("a;b"), "[General]\nv=\"a;b\"\n"},
        {"CommaAlone", "v", QString("a,b"), "[General]\nv=\"a,b\"\n"},
        {"EqualsSignAlone", "v", QString("a=b"), "[General]\nv=\"a=b\"\n"},
        {"SpaceAtAnEnd", "v", QString(" x"), "[General]\nv=\" x\"\n"},
        {"SpaceAtTheOtherEnd", "v", QString("x "), "[General]\nv=\"x \"\n"},
        {"SpaceInside", "v", QString("a b"), "[General]\nv=a b\n"},
        {"Escapes", "v", QString("t\tq\"b\\n\n"), "[General]\nv=t\\tq\\\"b\\\\n\\n\n"},
        // "\x1" followed by "f" would read back as "\x1f".
        {"ControlThenHexDigit", "v", QString("\x01" "f"), "[General]\nv=\\x1\\x66\n"},
        {"AtSign", "v", QString("@home"), "[General]\nv=@@home\n"},
        {"Utf8", "v", QString("\u4f20\u771f"), "[General]\nv=\xe4\xbc\xa0\xe7\x9c\x9f\n"},
        {"Bytes", "v", QByteArray("\x01\xffz"), "[General]\nv=@ByteArray(\\x1\\xffz)\n"},
        {"List", "v", QStringList{"a", "b c"}, "[General]\nv=a, b c\n"},
        {"EmptyList", "v", QStringList{}, "[General]\nv=@Invalid()\n"},
        // Type 14 (a date) and its Julian day 2461391 (0x258ECF) as QDataStream's Qt 4.0 form has them.
        {"Rect", "v", QRect(1, 2, 3, 4), "[General]\nv=@Rect(1 2 3 4)\n"},
        {"Size", "v", QSize(5, -6), "[General]\nv=@Size(5 -6)\n"},
        {"Point", "v", QPoint(-7, 8), "[General]\nv=@Point(-7 8)\n"},
        // Type 16, not null, Julian day 2461391 as 64 bits, midnight, UTC (1), in the stream of Qt 5.6.
        {"DateTime", "v", QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC),
         "[General]\nv=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8e\\xcf\\0\\0\\0\\0\\x1)\n"},
        {"VariantDate", "v", QDate(2026, 12, 16), "[General]\nv=@Variant(\\0\\0\\0\\xe\\0%\\x8e\\xcf)\n"},
        {"Invalid", "v", QVariant(), "[General]\nv=@Invalid()\n"},
    };
}

class IniTextPinned : public ::testing::TestWithParam<PinnedCase>
{
};

// Each form is the one QSettings writes and reads; the file below is what it would read.
TEST_P(IniTextPinned, AValueIsWrittenInTheFormQSettingsReads)
{
    const PinnedCase c = GetParam();
    const QByteArray file = IniText::FormatFile({{c.key, IniText::EscapeValue(c.value)}});
    EXPECT_EQ(file, c.file);

    // QSettings itself reads the same value back from those bytes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("pinned.ini");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(c.file), c.file.size());
    out.close();
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.allKeys(), QStringList{c.key});
    const QVariant read = settings.value(c.key);
    // An empty list comes back as no value, whose list is empty.
    if (c.value.metaType().id() == QMetaType::QStringList)
        EXPECT_EQ(read.toStringList(), c.value.toStringList());
    else if (c.value.metaType().id() == QMetaType::QByteArray || !c.value.isValid())
        EXPECT_EQ(read, c.value);
    else
        EXPECT_EQ(read.toString(), c.value.toString());

    // And so do these functions.
    const QMap<QString, QByteArray> parsed = IniText::ParseFile(c.file);
    ASSERT_EQ(parsed.keys(), QStringList{c.key});
    EXPECT_EQ(IniText::ParseValue(parsed.first()), read);
}

INSTANTIATE_TEST_SUITE_P(Forms, IniTextPinned, ::testing::ValuesIn(PinnedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Files QSettings wrote, and text written by hand the way people edit such files, read as
// QSettings reads them.
TEST(IniTextTest, WhatQSettingsWroteIsReadAsQSettingsReadsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("written.ini");
    const QVariantMap values{
        {"Software/ToviFaxC/UserInfo/%E5%BC%A0/UsrAccount", QString("\u5f20 \"x\"")},
        {"Software/ToviFaxC/UserInfo/%E5%BC%A0/UsrPassword", QString("AbC+/=,;")},
        {"top", QString("  both ends  ")},
        {"list", QStringList{"one", "@two", "thr,ee"}},
        {"bytes", QByteArray("\x00\x7f\x80\xff", 4)},
        {"nul", QString(QChar::Null) + "x"},
        {"number", 42},
        {"General/key", QString("general")},
        {"control", QString("\x1b[0m\r\n")},
    };
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const QSettings settings(path, QSettings::IniFormat);
    const QMap<QString, QByteArray> parsed = IniText::ParseFile(ReadAll(path));
    ASSERT_EQ(QStringList(parsed.keys()), settings.allKeys());
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        EXPECT_EQ(IniText::ParseValue(it.value()), settings.value(it.key())) << qPrintable(it.key());

    const QByteArray byHand = "\xef\xbb\xbf; a comment\n"
                              "[general]\n"
                              "plain = spaced value   \n"
                              "quoted=\"a;b\" , c\n"
                              "octal=\\101\\x42C\n"
                              "lone=abc  \\\n"
                              "empty=\n"
                              "\v\f\tvertical=tab\r\v\fformfeed=too\n"
                              "blanks\f\v\t =before the equals sign\n"
                              "\f[notasection=after a form feed\n"
                              "noequals\n"
                              "[Sec\\Sub]\n"
                              "k=v ; trailing comment\n"
                              "k=later\n";
    const QString byHandPath = dir.filePath("byhand.ini");
    QFile out(byHandPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(byHand), byHand.size());
    out.close();
    const QSettings handSettings(byHandPath, QSettings::IniFormat);
    const QMap<QString, QByteArray> handParsed = IniText::ParseFile(byHand);
    ASSERT_EQ(QStringList(handParsed.keys()), handSettings.allKeys());
    for (auto it = handParsed.cbegin(); it != handParsed.cend(); ++it)
        EXPECT_EQ(IniText::ParseValue(it.value()), handSettings.value(it.key())) << qPrintable(it.key());
    EXPECT_EQ(IniText::ParseValue(handParsed.value("Sec/Sub/k")), QVariant(QString("later")));
    EXPECT_EQ(IniText::ParseValue(handParsed.value("vertical")), QVariant(QString("tab")));
    EXPECT_EQ(IniText::ParseValue(handParsed.value("formfeed")), QVariant(QString("too")));
    EXPECT_EQ(IniText::ParseValue(handParsed.value("blanks")), QVariant(QString("before the equals sign")));
    EXPECT_EQ(IniText::ParseValue(handParsed.value("[notasection")), QVariant(QString("after a form feed")));
}

// A BOM at the file's start: sections are found past it, and the keys before them lose one BOM
// each, as QSettings reads them.
TEST(IniTextTest, AByteOrderMarkIsReadAsQSettingsReadsIt)
{
    struct Case {
        QByteArray file;
        QStringList keys;
    };
    const QByteArray bom = "\xef\xbb\xbf";
    const QString bomK = QString(QChar(0xFEFF)) + "k";
    const Case cases[] = {
        {bom + "k=v\n", {"k"}},
        {bom + bom + "k=v\n", {bomK}},
        {bom + "[s]\nk=v\n", {"s/k"}},
        // The line "<BOM>[s]" is no section: the key after it has none.
        {bom + bom + "[s]\nk=v\n", {"k"}},
        {"x=1\n" + bom + bom + "k=v\n", {"x", bomK}},
        {"[s]\n" + bom + "k=v\n", {"s/k"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(QStringList(IniText::ParseFile(c.file).keys()), c.keys) << c.file.toHex().constData();
        QFile out(dir.filePath(QString("bom%1.ini").arg(++n)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(c.file), c.file.size());
        out.close();
        EXPECT_EQ(QSettings(out.fileName(), QSettings::IniFormat).allKeys(), c.keys) << c.file.toHex().constData();
    }
}

// Every value this program stores comes back from QSettings as it went in; the whole file too.
TEST(IniTextTest, AFileOfManyKeysIsReadByQSettingsAsWritten)
{
    const QVariantMap values{
        {"Software/ToviFaxC/UserInfo/a%2Fb/UsrAccount", QString("a/b")},
        {"Software/ToviFaxC/UserInfo/a%2Fb/UsrPassword", QString()},
        {"Software/ToviFaxC/ToviFaxC/BaseColor", 0x123456u},
        {"Resolution", 0},
        {"ImageFilePath", QString("/home/\u7528\u6237/faxes, new")},
        {"AutoOpen", false},
    };
    QMap<QString, QByteArray> texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts.insert(it.key(), IniText::EscapeValue(it.value()));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("many.ini");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray file = IniText::FormatFile(texts);
    ASSERT_EQ(out.write(file), file.size());
    out.close();
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.allKeys().size(), values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(settings.value(it.key()).toString(), it.value().toString()) << qPrintable(it.key());
}

// Values stored as "@Variant(...)" by other writers, read as QSettings reads them.
TEST(IniTextTest, VariantValuesAreReadThroughTheirStream)
{
    struct Case {
        QByteArray text;
        QVariant value;
    };
    const Case cases[] = {
        // Type 2 (an int), then 42, big-endian.
        {"@Variant(\\0\\0\\0\\x2\\0\\0\\0*)", 42},
        {"@Variant(\\0\\0\\0\\x2\\0\\0\\0*), x", QVariantList{42, QString("x")}},
        {"@Variant(\\0\\0\\0\\xe\\0%\\x8e\\xcf)", QDate(2026, 12, 16)},
        // Cut short: the stream gives up after the type, as it does for QSettings.
        {"@Variant(\\0\\0\\0\\x2\\0)", QVariant(QMetaType::fromType<int>())},
        {"@@Variant(x)", QString("@Variant(x)")},
        // Type 9 (a list) of 1 item, type 2 = 7; and of 2 items of which the second is cut.
        {"@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0\\a)", QVariantList{7}},
        {"@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2\\0\\0\\0\\x2\\0\\0\\0\\a\\0\\0)", QVariantList{}},
        // Counts of two thousand million items in 8 bytes: read as the empty lists they are (type 9
        // a list, 11 a string list, 49 a byte array list, 8 a map).
        {"@Variant(\\0\\0\\0\\tx\\0\\0\\0)", QVariantList{}},
        {"@Variant(\\0\\0\\0\\vx\\0\\0\\0)", QStringList{}},
        {"@Variant(\\0\\0\\0\\x31x\\0\\0\\0)", QVariant::fromValue(QByteArrayList{})},
        {"@Variant(\\0\\0\\0\\bx\\0\\0\\0)", QVariantMap{}},
        {"@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8e\\xcf\\0\\0\\0\\0\\x1)",
         QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC)},
        {"@Rect(1 2 3 4)", QRect(1, 2, 3, 4)},
        {"@Rect(1 2 3)", QString("@Rect(1 2 3)")},
        {"@Point(x 2)", QPoint(0, 2)},
        // A ')' inside ends one number and the next goes on from it.
        {"@Size(1)2)", QSize(1, 12)},
    };
    for (const Case& c : cases) {
        const QByteArray file = "[General]\nv=" + c.text + "\n";
        EXPECT_EQ(IniText::ParseValue(IniText::ParseFile(file).value("v")), c.value) << c.text.constData();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile out(dir.filePath("v.ini"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
        out.close();
        EXPECT_EQ(QSettings(out.fileName(), QSettings::IniFormat).value("v"), c.value) << c.text.constData();
    }
}

// A damaged list count in a stored value stops nothing: the stream reserves room for as many items
// as the count names before it reads one, and with the address space held to what the process has
// plus 256 MB that room is refused; the value reads as the empty list it is.
TEST(IniTextTest, ADamagedListCountReadsAsAnEmptyList)
{
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    QFile status("/proc/self/statm");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const rlim_t pages = status.readAll().split(' ').value(0).toULongLong();
    ASSERT_GT(pages, 0u);
    struct rlimit held = old;
    held.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &held), 0);
    // Types 9 (a list of values), 11 (of strings) and 49 (of byte arrays), each with the count
    // 0xFFFFFFF0 and nothing after it.
    const QVariant values[] = {
        IniText::ParseValue("@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)"),
        IniText::ParseValue("@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xf0)"),
        IniText::ParseValue("@Variant(\\0\\0\\0\\x31\\xff\\xff\\xff\\xf0)"),
    };
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(values[0], QVariantList{});
    EXPECT_EQ(values[1], QStringList{});
    EXPECT_EQ(values[2], QVariant::fromValue(QByteArrayList{}));
}

// Sections in the order of their names ("General" for keys of no section first), keys in order
// within each, every line ended by LF whatever the file read had.
TEST(IniTextTest, SettingsSectionsAndKeysAreWrittenInOrderWithLineFeeds)
{
    const QMap<QString, QByteArray> values{
        {"b/y", "1"}, {"b/x", "2"}, {"a", "3"}, {"Z/k", "4"}, {"General/g", "5"}, {"b/c/d", "6"}};
    const QByteArray file = "[General]\na=3\n\n[%General]\ng=5\n\n[Z]\nk=4\n\n[b]\nc\\d=6\nx=2\ny=1\n";
    EXPECT_EQ(IniText::FormatFile(values), file);
    EXPECT_EQ(IniText::ParseFile(file), values);

    const QByteArray crlf = "[b]\r\ny=1\r\nx=2\r\n\r\n[General]\r\na=3\r\n";
    EXPECT_EQ(IniText::FormatFile(IniText::ParseFile(crlf)), "[General]\na=3\n\n[b]\nx=2\ny=1\n");
}

struct ProfileReadCase {
    const char* name;
    QByteArray file;
    QString section;
    QString key;
    std::optional<QString> value;
};

class IniTextProfileRead : public ::testing::TestWithParam<ProfileReadCase>
{
};

// What Preferences.ini and CallCfg.ini hold is read as it always was.
TEST_P(IniTextProfileRead, AValueIsFoundAsTheFileHasIt)
{
    const ProfileReadCase& c = GetParam();
    EXPECT_EQ(IniText::FindProfileValue(c.file, c.section, c.key), c.value);
}

std::vector<ProfileReadCase> ProfileReadCases()
{
    return {
        {"CaseBlanksAndCrLf", "[General]\r\n  RWLogin = 0 \r\n", "general", " rwlogin ", QString("0")},
        {"DoubleQuotes", "[Fax]\nDBFolder = \"/srv/fax data/\"\n", "Fax", "DBFolder", QString("/srv/fax data/")},
        {"SingleQuotes", "[A]\nk='x'\n", "A", "k", QString("x")},
        {"QuotesThatDoNotMatch", "[A]\nk=\"x'\n", "A", "k", QString("\"x'")},
        // Nothing is escaped, and a ';' after text is part of the value.
        {"NothingEscaped", "[A]\nk=C:\\new;%41 \"q\" ; c\n", "A", "k", QString("C:\\new;%41 \"q\" ; c")},
        {"EqualsInTheValue", "[A]\nk==v\n", "A", "k", QString("=v")},
        {"EmptyValue", "[A]\nk=\n", "A", "k", QString("")},
        {"Utf8", "[ \xe5\xb8\xb8\xe8\xa7\x84 ]\n\xe5\x90\x8d = '\xe4\xbc\xa0 \xe7\x9c\x9f'\n", "\u5e38\u89c4", "\u540d",
         QString("\u4f20 \u771f")},
        {"Comment", "[A]\n;k=1\n", "A", "k", std::nullopt},
        {"KeyBeforeAnySection", "k=1\n[A]\n", "A", "k", std::nullopt},
        {"FirstSectionOfANameCounts", "[A]\nk=1\n[B]\nk=2\n[a]\nk=3\nj=4\n", "A", "k", QString("1")},
        {"LaterSectionOfTheNameIgnored", "[A]\nk=1\n[B]\nk=2\n[a]\nk=3\nj=4\n", "A", "j", std::nullopt},
        {"FirstKeyCounts", "[A]\nk=1\nK=2\n", "A", "k", QString("1")},
        // A '[' line without its ']' is no section: the key stays in the section before it.
        {"SectionNeedsItsBracket", "[A]\n[B\nk=1\n", "A", "k", QString("1")},
        {"LineWithoutEquals", "[A]\nk\n", "A", "k", std::nullopt},
        {"EmptyKey", "[A]\n=1\n", "A", "", std::nullopt},
        {"EmptySection", "[]\nk=1\n", "", "k", std::nullopt},
    };
}

INSTANTIATE_TEST_SUITE_P(Profile, IniTextProfileRead, ::testing::ValuesIn(ProfileReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProfileWriteCase {
    const char* name;
    QByteArray file;
    std::vector<IniText::Entry> entries;
    QByteArray written;
    int taken;
};

class IniTextProfileWrite : public ::testing::TestWithParam<ProfileWriteCase>
{
};

// A write changes only the lines of the keys written, in the bytes other programs read.
TEST_P(IniTextProfileWrite, OtherLinesKeepTheirBytes)
{
    const ProfileWriteCase& c = GetParam();
    int taken = -1;
    EXPECT_EQ(IniText::PutProfileValues(c.file, c.entries, &taken), c.written);
    EXPECT_EQ(taken, c.taken);
}

std::vector<ProfileWriteCase> ProfileWriteCases()
{
    return {
        {"NewFile", "", {{"A", "k", "v"}}, "[A]\nk=v\n", 1},
        {"InPlaceAfterTheLastKeyAndAtTheEnd",
         "; kept\r\n[A]\r\nx=1\r\n; c\r\n\r\n[B]\r\ny=2\r\n",
         {{"A", "k", "v"}, {"b", "Y", "3"}, {"C", "z", ""}},
         "; kept\n[A]\nx=1\nk=v\n; c\n\n[B]\nY=3\n\n[C]\nz=\n", 3},
        {"KeyLineReplacedHeaderKept", "[general]\n  rwlogin = 0 \n", {{"General", "RWLogin", "1"}},
         "[general]\nRWLogin=1\n", 1},
        {"ValueAsItStands", "", {{" A ", " key ", " a;b \"q\" \\n %41 \u4e2d"}},
         "[A]\nkey= a;b \"q\" \\n %41 \xe4\xb8\xad\n", 1},
        {"NoLineEndAtTheEnd", "[A]\nk=1", {{"A", "k", "2"}}, "[A]\nk=2\n", 1},
        {"LoneCarriageReturnKept", "[A]\nx=1\r\r\n", {{"A", "k", "v"}}, "[A]\nx=1\r\nk=v\n", 1},
        {"BytesThatAreNoUtf8Kept", "[A]\nx=\xff\n", {{"A", "k", "v"}}, "[A]\nx=\xff\nk=v\n", 1},
        {"WhatCannotStandLeftOut",
         "",
         {{"A]", "k", "v"}, {"A", "k=1", "v"}, {"A", "k", "a\nb"}, {"A", "k", "a\rb"}, {"", "k", "v"},
          {"A", " ", "v"}, {"A", ";k", "v"}, {"A", "[k", "v"}, {"A\n", "k", "v"}, {"A", "k", "ok"}},
         "[A]\nk=ok\n", 1},
        {"NothingTaken", "[A]\r\nk=1\r\n", {{"A", "", "v"}}, "[A]\nk=1\n", 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Profile, IniTextProfileWrite, ::testing::ValuesIn(ProfileWriteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
