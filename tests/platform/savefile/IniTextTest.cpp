#include "IniText.h"

#include <gtest/gtest.h>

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
        {"SpaceAtAnEnd", "v", QString(" x"), "[General]\nv=\" x\"\n"},
        {"Escapes", "v", QString("t\tq\"b\\n\n"), "[General]\nv=t\\tq\\\"b\\\\n\\n\n"},
        // "\x1" followed by "f" would read back as "\x1f".
        {"ControlThenHexDigit", "v", QString("\x01" "f"), "[General]\nv=\\x1\\x66\n"},
        {"AtSign", "v", QString("@home"), "[General]\nv=@@home\n"},
        {"Utf8", "v", QString("\u4f20\u771f"), "[General]\nv=\xe4\xbc\xa0\xe7\x9c\x9f\n"},
        {"Bytes", "v", QByteArray("\x01\xffz"), "[General]\nv=@ByteArray(\\x1\\xffz)\n"},
        {"List", "v", QStringList{"a", "b c"}, "[General]\nv=a, b c\n"},
        {"EmptyList", "v", QStringList{}, "[General]\nv=@Invalid()\n"},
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

} // namespace
