/*
 * Exercises reading and writing of settings files: CPreferences on Preferences.ini, CINIRW on its
 * own, and the CIniFileReader and CIniFileWriter pair on a second file. A shared fixture gives
 * each test a temporary folder, fixes the language to Chinese and catches message boxes in a list.
 * The usual path is to put bytes in the folder, build a CPreferences on them, change its public
 * fields, let WriteAll or the destructor save, and compare the bytes on disk. Since destruction
 * can save, the scopes and deletes in the tests are part of what is tested: moving one changes
 * what the later reads see.
 */
#include "CINIRW.h"
#include "CIniFileReader.h"
#include "CIniFileWriter.h"
#include "CPreferences.h"
#include "FileSizeLimit.h"
#include "MsgBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// googletest builds a new fixture object for each test, so the folder and the message list start
// empty each time; only process-wide state needs the resets in SetUp and TearDown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language state outlives a test, so it is dropped here before the environment
        // changes. LC_ALL and LC_CTYPE outrank LANG in the POSIX order, so both are removed to let
        // LANG=zh_CN.UTF-8 decide; the expected language 0x0804 and the Chinese message texts rest
        // on this.
        ResetLanguageState();
        qunsetenv("LC_ALL");
        qunsetenv("LC_CTYPE");
        qputenv("LANG", "zh_CN.UTF-8");
        // Answering IDOK in place of a real box keeps a test from waiting for a user, and keeps
        // the text for checking. The lambda holds this, so it must not stay installed longer than
        // the fixture lives.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_messages.append(text);
            return IDOK;
        });
        // A fatal failure here makes googletest skip the test body, so no test runs without its
        // folder. The Languages folder must be made before the write, because Write creates no
        // parent folders.
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("Languages"));
        Write(QStringLiteral("Languages/zh_CN.tsv"), "");
    }
    void TearDown() override
    {
        // Taken out before the fixture is destroyed, as the handler appends to m_messages. Objects
        // local to a test body are already gone by now, so whatever their destructors had to tell
        // still reached the list.
        MsgBox::setHandler(nullptr);
        ResetLanguageState();
    }

    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QString IniPath() const { return Path(QStringLiteral("Preferences.ini")); }
    QString LanguagesDir() const { return Path(QStringLiteral("Languages")) + QLatin1Char('/'); }
    // Opening with WriteOnly alone truncates, so an earlier file is replaced whole, and without
    // the Text flag the bytes go out unchanged, CRLF included. The QFile closes on return, so the
    // content is on disk for the next reader. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file, so tests that care
    // about the difference ask QFile::exists instead.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
};

// The exact bytes saved when nothing was configured: key order, one blank line between sections
// and a final newline all count. Language=2052 is 0x0804 in decimal (8 * 256 + 4), which comes
// from the LANG value set by the fixture.
const char kDefaultFile[] =
    "[General]\n"
    "RWLogin=1\n"
    "RunStartup=0\n"
    "SavePassword=0\n"
    "CloseMode=0\n"
    "TrayMinimise=1\n"
    "ViewScroll=1\n"
    "Language=2052\n"
    "DeleteBeforeSave=1\n"
    "\n"
    "[Fax]\n"
    "DBFolder=\n"
    "\n"
    "[Server]\n"
    "Address=127.0.0.1\n"
    "TCPPort=61188\n"
    "UDPPort=61189\n";

// The inner block exists to end the object's life: its destructor is what creates the file, so the
// check for no file stands inside the block and the comparison of bytes after it.
TEST_F(SettingsTest, NoFileGivesDefaultsAndExitWritesEveryKey)
{
    {
        CPreferences prefs(IniPath(), LanguagesDir());
        EXPECT_EQ(prefs.m_nRWLogin, 1);
        EXPECT_EQ(prefs.m_nRunStartup, 0);
        EXPECT_EQ(prefs.m_nSavePassword, 0);
        EXPECT_EQ(prefs.m_nCloseMode, 0);
        EXPECT_EQ(prefs.m_nTrayMinimise, 1);
        EXPECT_EQ(prefs.m_nViewScroll, 1);
        EXPECT_EQ(prefs.GetLanguage(), 0x0804);
        EXPECT_EQ(prefs.m_nDeleteBeforeSave, 1);
        EXPECT_EQ(prefs.m_strDBFolder, QString());
        EXPECT_EQ(prefs.m_strServerAddress, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(prefs.m_nServerPort, 61188);
        EXPECT_EQ(prefs.m_nUpdatePort, 61189);
        EXPECT_FALSE(QFile::exists(IniPath())) << "nothing is written before exit";
    }
    // Comparing whole bytes rather than single values also pins the order of keys, the separators
    // and the absence of extra lines. The save succeeded, so no message may have been shown.
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")), QByteArray(kDefaultFile));
    EXPECT_TRUE(m_messages.isEmpty());
}

// Shows that saving edits the existing text instead of replacing it: comments, unknown keys and
// foreign sections stay where they were, while the known keys are rewritten on their own lines.
TEST_F(SettingsTest, ValuesReadBackChangesWrittenInPlaceOtherLinesKept)
{
    // The input differs on purpose from what the program writes: CRLF line ends, a lower-case
    // section and key, blanks around a key and its value, quotes around a path, and numbers that
    // are not plain decimals.
    Write(QStringLiteral("Preferences.ini"),
          "; kept comment\r\n"
          "[general]\r\n"
          "  rwlogin = 0 \r\n"
          "CloseMode=2\r\n"
          "Language=0\r\n"
          "TrayMinimise=0x10\r\n"
          "ViewScroll=-1\r\n"
          "Unknown=kept\r\n"
          "[Fax]\r\n"
          "DBFolder=\"/srv/fax data/\"\r\n"
          "[Other]\r\n"
          "x=y\r\n");
    {
        CPreferences prefs(IniPath(), LanguagesDir());
        EXPECT_EQ(prefs.m_nRWLogin, 0);
        EXPECT_EQ(prefs.m_nCloseMode, 2);
        EXPECT_EQ(prefs.m_nTrayMinimise, 0) << "radix 10 stops at the x";
        EXPECT_EQ(prefs.m_nViewScroll, -1);
        EXPECT_EQ(prefs.m_strDBFolder, QStringLiteral("/srv/fax data/"));
        // Language 0 means not chosen: the language selected replaces it.
        EXPECT_EQ(prefs.m_nLanguage, 0x0804);
        // Only these three fields change; the other differences in the saved file come from
        // normalising what was read. 65535 is the highest port number and must be kept, unlike the
        // 70000 tried in a later test.
        prefs.m_nSavePassword = 1;
        prefs.m_strServerAddress = QStringLiteral("192.168.1.20");
        prefs.m_nServerPort = 65535;
    }
    // A key found under another case keeps its place but takes the program's spelling, so "
    // rwlogin = 0 " becomes "RWLogin=0", while the [general] header stays as it was. Keys missing
    // from a section are added at its end, after Unknown; the missing [Server] section goes to the
    // end of the file behind a blank line. CRLF becomes LF, the quotes are not put back, and 0x10
    // is saved as the 0 it was read as.
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")),
              QByteArray("; kept comment\n"
                         "[general]\n"
                         "RWLogin=0\n"
                         "CloseMode=2\n"
                         "Language=2052\n"
                         "TrayMinimise=0\n"
                         "ViewScroll=-1\n"
                         "Unknown=kept\n"
                         "RunStartup=0\n"
                         "SavePassword=1\n"
                         "DeleteBeforeSave=1\n"
                         "[Fax]\n"
                         "DBFolder=/srv/fax data/\n"
                         "[Other]\n"
                         "x=y\n"
                         "\n"
                         "[Server]\n"
                         "Address=192.168.1.20\n"
                         "TCPPort=65535\n"
                         "UDPPort=61189\n"));
    CPreferences again(IniPath(), LanguagesDir());
    EXPECT_EQ(again.m_strServerAddress, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(again.m_nServerPort, 65535);
    EXPECT_EQ(again.m_nSavePassword, 1);
}

// The disk refuses the file at its last flush (it is small enough to stay in the writer's buffer):
// the old file stays whole with every key, and the user is told why the options were not saved.
TEST_F(SettingsTest, ExitOnAFullDiskKeepsTheOldFileWholeAndSaysWhy)
{
    Write(QStringLiteral("Preferences.ini"), kDefaultFile);
    // Held by pointer so that the destructor, which does the saving, can be run at a chosen moment
    // while the limit stands.
    auto prefs = std::make_unique<CPreferences>(IniPath(), LanguagesDir());
    prefs->m_nCloseMode = 2;
    prefs->m_nServerPort = 6000;
    {
        // The limit is confined to this block, since the checks after it and the second save need
        // writing to work again. Active is asserted because a limit that did not take hold would
        // let the save succeed and make the test prove nothing.
        FileSizeLimit limit(23);
        ASSERT_TRUE(limit.Active());
        prefs.reset();
    }
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")), QByteArray(kDefaultFile));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(IniPath())) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("原因：文件过大"))) << m_messages[0].toStdString();
    // Only files are listed, so the Languages folder does not show. A single entry means the
    // failed save left no temporary file beside the old one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Preferences.ini")});

    // Once there is room again, the next exit writes the options changed.
    CPreferences again(IniPath(), LanguagesDir());
    // This object was loaded from the untouched old file, so the change has to be made again. The
    // port is not set again, which is why 61188 is expected below and not the 6000 that was lost.
    again.m_nCloseMode = 2;
    ASSERT_TRUE(again.WriteAll());
    CINIRW reader;
    reader.SetPathName(IniPath());
    EXPECT_EQ(reader.GetInt(QStringLiteral("General"), QStringLiteral("CloseMode"), 0), 2);
    EXPECT_EQ(reader.GetInt(QStringLiteral("Server"), QStringLiteral("TCPPort"), 0), 61188);
}

// The main window's end writes the file (or tells why not) while it still stands: what it wrote,
// or told not written, is not written again behind the user's back at destruction; a setting
// changed after it is.
TEST_F(SettingsTest, WhatTheEndWroteOrToldNotWrittenIsNotWrittenAgainUnlessChanged)
{
    Write(QStringLiteral("Preferences.ini"), kDefaultFile);
    {
        CPreferences prefs(IniPath(), LanguagesDir());
        prefs.m_nCloseMode = 2;
        {
            // The limit ends before prefs does. When the destructor runs there is room again, so a
            // second attempt to save would succeed and change the file; the unchanged bytes below
            // show that no such attempt was made.
            FileSizeLimit limit(23);
            ASSERT_TRUE(limit.Active());
            QString reason;
            // With a reason passed in, WriteAll hands back the cause and shows no box itself;
            // NotWrittenText then sets that cause into the full message for the user.
            EXPECT_FALSE(prefs.WriteAll(&reason));
            EXPECT_EQ(prefs.NotWrittenText(reason),
                      QStringLiteral("设置未能保存到 %1，原有的设置文件保持不变，本次更改的选项没有保存。\n原因：文件过大").arg(IniPath()));
        }
    }
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")), QByteArray(kDefaultFile)) << "told not saved, and not saved";
    EXPECT_TRUE(m_messages.isEmpty()) << "the refusal is told once, by the end that met it";

    CPreferences* prefs = new CPreferences(IniPath(), LanguagesDir());
    ASSERT_TRUE(prefs->WriteAll());
    const QByteArray written = Read(QStringLiteral("Preferences.ini"));
    // Other content is put in place after the save, so that any write by the destructor would be
    // visible. With no field changed since WriteAll, the file must stay exactly like this.
    Write(QStringLiteral("Preferences.ini"), "[General]\nCloseMode=1\n");
    delete prefs;
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")), QByteArray("[General]\nCloseMode=1\n")) << "nothing changed since";
    // Brings back the full saved file, so the second half differs from the first only in the field
    // changed after WriteAll.
    Write(QStringLiteral("Preferences.ini"), written);
    prefs = new CPreferences(IniPath(), LanguagesDir());
    ASSERT_TRUE(prefs->WriteAll());
    prefs->m_nTrayMinimise = 0;
    delete prefs;
    CINIRW reader;
    reader.SetPathName(IniPath());
    // The fallback passed is 1, so a 0 can only come from the file, that is, from the write made
    // at destruction.
    EXPECT_EQ(reader.GetInt(QStringLiteral("General"), QStringLiteral("TrayMinimise"), 1), 0) << "changed after the end's write";
}

// Three ways of being unusable, each replaced on its own: an address of blanks only, port 0, and
// port 70000, which is above the 65535 a port can hold.
TEST_F(SettingsTest, UnusableServerValuesFallBackToTheDefaults)
{
    Write(QStringLiteral("Preferences.ini"), "[Server]\nAddress=  \nTCPPort=0\nUDPPort=70000\n");
    CPreferences prefs(IniPath(), LanguagesDir());
    EXPECT_EQ(prefs.m_strServerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(prefs.m_nServerPort, 61188);
    EXPECT_EQ(prefs.m_nUpdatePort, 61189);
}

TEST_F(SettingsTest, IntegerTexts)
{
    // Both tables use this row type in opposite directions: the first turns text into value, the
    // second value into text.
    struct Case {
        const char* text;
        int radix;
        int value;
    };
    // Reading stops at the first character that is no digit of the radix, so "  7abc" gives 7 and
    // "abc" gives 0. A 0x prefix counts only for radix 16: "0x1F" is 1 * 16 + 15 = 31. 4294967295
    // is 32 one bits and so -1 as an int; the larger 99999999999 also ends at -1, so it is held at
    // that limit and not wrapped. Radix 7 is not supported and is read as decimal.
    const Case reads[] = {
        {"42", 10, 42},         {"-1", 10, -1},       {"0x10", 10, 0},          {"  7abc", 10, 7},
        {"abc", 10, 0},         {"+5", 10, 5},        {"4294967295", 10, -1},   {"99999999999", 10, -1},
        {"0x1F", 16, 31},       {"ff", 16, 255},      {"0x", 16, 0},            {"101", 2, 5},
        {"777", 8, 511},        {"12", 7, 12},        {"-2147483648", 10, INT_MIN},
    };
    for (const Case& c : reads)
        EXPECT_EQ(CINIRW::ParseInt(QLatin1String(c.text), c.radix), c.value) << c.text << " radix " << c.radix;

    // Radix 10 is written signed, but 2 and 16 show the 32-bit pattern, so -1 becomes 32 ones or
    // eight Fs. Octal 17 is 8 + 7 = 15, and the unsupported radix 3 falls back to decimal. Hex
    // digits are written in upper case, though reading takes both.
    const Case writes[] = {
        {"101", 2, 5}, {"FF", 16, 255}, {"-1", 10, -1}, {"17", 8, 15}, {"0", 2, 0}, {"12", 3, 12},
        {"11111111111111111111111111111111", 2, -1}, {"FFFFFFFF", 16, -1},
    };
    for (const Case& c : writes)
        EXPECT_EQ(CINIRW::FormatInt(c.value, c.radix), QLatin1String(c.text)) << c.value << " radix " << c.radix;
}

// Runs in stages on one file: defaults while it does not exist, refused writes that must not
// create it, accepted writes, then reading back.
TEST_F(SettingsTest, ReaderAndWriterEdges)
{
    CINIRW ini;
    ini.SetPathName(IniPath());
    EXPECT_EQ(ini.GetString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.GetInt(QStringLiteral("A"), QStringLiteral("k"), 9), 9);
    // An empty section or key, a line break in the value, a ] in the section and an = in the key
    // would each yield lines that read back as something else, so they are refused before the file
    // is touched.
    EXPECT_FALSE(ini.WriteString(QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QString(), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("two\nlines")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A]"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k=1"), QStringLiteral("v")));
    EXPECT_FALSE(QFile::exists(IniPath()));

    EXPECT_TRUE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("'quoted'")));
    EXPECT_TRUE(ini.WriteInt(QStringLiteral("A"), QStringLiteral("n"), 255, 16));
    EXPECT_TRUE(ini.WriteString(QStringLiteral("B"), QStringLiteral("k"), QString()));
    // Section a and key K match the earlier A and k without regard to case, so this replaces
    // 'quoted' instead of adding a line. In the bytes below the header keeps its first spelling
    // and the key takes the latest one.
    EXPECT_TRUE(ini.WriteString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("中文 值")));
    EXPECT_EQ(Read(QStringLiteral("Preferences.ini")), QByteArray("[A]\nK=中文 值\nn=FF\n\n[B]\nk=\n"));
    EXPECT_EQ(ini.GetString(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("中文 值"));
    // The radix must be the one used for writing: FF read as decimal would stop at once and give
    // 0.
    EXPECT_EQ(ini.GetInt(QStringLiteral("A"), QStringLiteral("n"), 0, 16), 255);
    // A key that is present but empty counts as found for a string, so the default is not used;
    // the integer read below does fall back to its default.
    EXPECT_EQ(ini.GetString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.GetInt(QStringLiteral("B"), QStringLiteral("k"), 3), 3) << "an empty value gives the default";
}

TEST_F(SettingsTest, FloatingPointTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    // The longest valid start of the text is the number. An exponent without digits is dropped, so
    // "3e" is 3 and "4e+" is 4; a comma ends the number, so "1,5" is 1; and hex is not understood,
    // so "0x10" is 0.
    const Case reads[] = {
        {"2.5", 2.5},   {"-0.125", -0.125}, {"1e3", 1000.0},  {"1.5E-2", 0.015}, {"  +7.", 7.0},
        {".5", 0.5},    {"2.5e3x", 2500.0}, {"3e", 3.0},      {"4e+", 4.0},      {"abc", 0.0},
        {"1,5", 1.0},   {"-", 0.0},         {"0x10", 0.0},    {"6.02e23", 6.02e23},
    };
    for (const Case& c : reads)
        EXPECT_DOUBLE_EQ(CINIRW::ParseDouble(QLatin1String(c.text)), c.value) << c.text;
    // Only the first 64 characters are read: a number that goes on past them is cut there.
    EXPECT_DOUBLE_EQ(CINIRW::ParseDouble(QString(63, QLatin1Char(' ')) + QStringLiteral("12")), 1.0);

    Write(QStringLiteral("Preferences.ini"), "[Scale]\nx=0.75\nempty=\nword=none\n");
    CINIRW ini;
    ini.SetPathName(IniPath());
    EXPECT_DOUBLE_EQ(ini.GetDouble(QStringLiteral("scale"), QStringLiteral("X"), 9.0), 0.75);
    EXPECT_DOUBLE_EQ(ini.GetDouble(QStringLiteral("Scale"), QStringLiteral("empty"), 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ini.GetDouble(QStringLiteral("Scale"), QStringLiteral("missing"), 9.0), 9.0);
    // A value that is there but is no number gives 0, not the default; the default serves only
    // missing and empty values.
    EXPECT_DOUBLE_EQ(ini.GetDouble(QStringLiteral("Scale"), QStringLiteral("word"), 9.0), 0.0);
}

// Starts with a reader on a file that does not exist, which must answer with the defaults, then
// builds the file with the writer and reads it back through a second reader.
TEST_F(SettingsTest, DateSealFileReaderAndWriter)
{
    const QString path = Path(QStringLiteral("CallCfg.ini"));
    CIniFileReader missing(path);
    EXPECT_EQ(missing.ReadInteger(QStringLiteral("DATE"), QStringLiteral("Left"), 170), 170);
    EXPECT_EQ(missing.ReadString(QStringLiteral("FONT"), QStringLiteral("FaceName"), QStringLiteral("Arial")),
              QStringLiteral("Arial"));

    CIniFileWriter writer(path);
    EXPECT_TRUE(writer.WriteInteger(QStringLiteral("DATE"), QStringLiteral("Left"), 12));
    EXPECT_TRUE(writer.WriteInteger(QStringLiteral("DATE"), QStringLiteral("Angle"), -45));
    EXPECT_TRUE(writer.WriteString(QStringLiteral("FONT"), QStringLiteral("FaceName"), QStringLiteral("文泉驿正黑")));
    EXPECT_TRUE(writer.WriteInteger(QStringLiteral("FONT"), QStringLiteral("FontSize"), -48));
    // Refused for its empty key, and the comparison that follows shows it left no trace in the
    // file.
    EXPECT_FALSE(writer.WriteString(QStringLiteral("FONT"), QString(), QStringLiteral("x")));
    EXPECT_EQ(Read(QStringLiteral("CallCfg.ini")),
              QByteArray("[DATE]\nLeft=12\nAngle=-45\n\n[FONT]\nFaceName=文泉驿正黑\nFontSize=-48\n"));

    CIniFileReader reader(path);
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("DATE"), QStringLiteral("Left"), 170), 12);
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("DATE"), QStringLiteral("Angle"), 0), -45);
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("DATE"), QStringLiteral("Top"), 170), 170);
    EXPECT_EQ(reader.ReadString(QStringLiteral("FONT"), QStringLiteral("FaceName"), QStringLiteral("Arial")),
              QStringLiteral("文泉驿正黑"));

    // A value longer than the callers' buffer is cut to 254 characters, a default too.
    const QString longText(300, QLatin1Char('w'));
    EXPECT_TRUE(writer.WriteString(QStringLiteral("FONT"), QStringLiteral("FaceName"), longText));
    // The same reader returns text written after it was constructed, so it works from the current
    // file and not from a copy taken at the start. The empty default makes sure the 254 characters
    // come from the file.
    EXPECT_EQ(reader.ReadString(QStringLiteral("FONT"), QStringLiteral("FaceName"), QString()), longText.left(254));
    EXPECT_EQ(reader.ReadString(QStringLiteral("FONT"), QStringLiteral("Other"), longText), longText.left(254));
}

// Uses the process-wide object, whose file lies under TOVIFAX_HOME and not in the fixture's
// folder, so a leftover file there is removed first.
TEST_F(SettingsTest, OneObjectFromGetPreferencesWrittenByDeletePreferences)
{
    const QString ini = QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(QStringLiteral("Preferences.ini"));
    QFile::remove(ini);
    CPreferences* prefs = GetPreferences();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(GetPreferences(), prefs);
    EXPECT_EQ(prefs->PathName(), ini);
    prefs->m_nCloseMode = 1;
    DeletePreferences();
    // The first call saves the file and ends the object; the second finds none and must do no
    // harm.
    DeletePreferences();
    CINIRW reader;
    reader.SetPathName(ini);
    EXPECT_EQ(reader.GetInt(QStringLiteral("General"), QStringLiteral("CloseMode"), 0), 1);
}

} // namespace
