/*
 * Exercises the lookup of program texts, the choice and loading of a language, the message boxes
 * and the window handles of widgets. The fixture resets the process-wide language state, presents
 * a Chinese desktop through LANG and records message boxes instead of showing them. A typical test
 * writes module files into a temporary folder, lets the language code scan and load them, and then
 * looks texts up by id. Because the language, the handler, Qt's translations and the C locale all
 * outlive a test, TearDown deals with each of them.
 */
#include "AppMessageBox.h"
#include "LanguageTable.h"
#include "QtTranslations.h"
#include "SaveScreen.h"
#include "TestModal.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <gtest/gtest.h>
#include <langinfo.h>

namespace {

// One message box request as the handler received it; an owner of 0 means the box had none.
struct ShownBox {
    MsgBox::Owner owner;
    QString text;
    QString caption;
    unsigned int flags;
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLanguageState();
        // Both variables outrank LANG in the C library, so they must go for the value set below to
        // count.
        qunsetenv("LC_ALL");
        qunsetenv("LC_CTYPE");
        qputenv("LANG", "zh_CN.UTF-8");
        // The handler captures the fixture and answers OK at once, so no box waits for a user.
        // TearDown must remove it before the fixture is gone.
        MsgBox::setHandler([this](MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int flags) {
            m_boxes.push_back({owner, text, caption, flags});
            return IDOK;
        });
        ASSERT_TRUE(m_dir.isValid());
        // Kept as a copy, because later setlocale calls may overwrite the string that the returned
        // pointer refers to.
        m_ctype = std::setlocale(LC_CTYPE, nullptr);
    }
    void TearDown() override
    {
        MsgBox::setHandler(nullptr);
        // Choosing a language also changes Qt's own texts and the character locale, so resetting
        // the language state alone would not be enough.
        ResetLanguageState();
        InstallQtTranslations(QString());
        std::setlocale(LC_CTYPE, m_ctype.c_str());
    }

    // Ends in a slash, as the program's own languages folder does.
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }
    // A module is a text file with one entry a line: the id, a tab and the text.
    void WriteModule(const QString& name, const QByteArray& content)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
    std::vector<ShownBox> m_boxes;
    std::string m_ctype;
};

TEST_F(LanguageTest, ProgramTextsByIdAndEmptyForUnknownIds)
{
    EXPECT_EQ(LoadUiString(1647), QStringLiteral("提示"));
    EXPECT_EQ(LoadUiString(1648), QStringLiteral("信息"));
    EXPECT_EQ(LoadUiString(1700), QStringLiteral("姓名: %s"));
    EXPECT_EQ(LoadUiString(2060), QStringLiteral("打印(&P)...\tCtrl+P"));
    EXPECT_EQ(LoadUiString(2159), QStringLiteral("可用的命令行选项:\n/F:<传真文件>\n/S:<传真主题>\n/N:<传真号码>\n"));
    EXPECT_EQ(LoadUiString(1312), QStringLiteral("默认语言被选择,你可以在选项标签中更改语言设置."));
    EXPECT_TRUE(LoadUiString(1).isEmpty());
    EXPECT_TRUE(LoadUiString(99999).isEmpty());
}

TEST_F(LanguageTest, TableHasTheFortyFourLanguagesInOrder)
{
    const QList<LanguageRow>& rows = LanguageRows();
    ASSERT_EQ(rows.size(), 44);
    EXPECT_EQ(rows[0].langId, 0x3801);
    EXPECT_STREQ(rows[0].moduleName, "ar_AE");
    EXPECT_EQ(rows[8].langId, 0x0409);
    EXPECT_TRUE(rows[8].available);
    EXPECT_EQ(rows[40].langId, 0x0804);
    EXPECT_STREQ(rows[40].moduleName, "zh_CN");
    EXPECT_EQ(rows[40].codePage, 936u);
    EXPECT_STREQ(rows[40].localeName, "chs");
    EXPECT_EQ(rows[43].langId, 0x0480);
    EXPECT_STREQ(rows[43].moduleName, "ug_CN");
    int available = 0;
    for (const LanguageRow& row : rows)
        available += row.available ? 1 : 0;
    // Only English, row 8, is marked available in the table itself; other languages have to be
    // found by a scan.
    EXPECT_EQ(available, 1);
}

TEST_F(LanguageTest, EmptyFolderFallsBackToChineseWithMessage1312)
{
    // Zero stands for no stored choice; the call writes the language it settled on back into the
    // variable.
    LANGID language = 0;
    SelectStartupLanguage(Folder(), false, language);
    EXPECT_EQ(language, 0x0804);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("默认语言被选择,你可以在选项标签中更改语言设置."));
    EXPECT_EQ(m_boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(m_boxes[0].owner, 0u);
    // The program's own texts serve without a single module in the folder.
    EXPECT_EQ(LoadUiString(2051), QStringLiteral("文件(&F)"));
}

TEST_F(LanguageTest, ChineseModulePresentMeansNoMessageAndProgramTexts)
{
    WriteModule(QStringLiteral("zh_CN.tsv"), "2051\tnot used\n");
    // The stored Chinese and no stored choice must end alike; in the second case the desktop's
    // zh_CN decides.
    for (LANGID stored : {LANGID(0x0804), LANGID(0)}) {
        // Without the reset the second round would start from what the first had scanned and
        // chosen.
        ResetLanguageState();
        LANGID language = stored;
        SelectStartupLanguage(Folder(), false, language);
        EXPECT_EQ(language, 0x0804) << stored;
        EXPECT_TRUE(m_boxes.empty()) << stored;
        // Chinese runs from the program's own texts; the module is not read.
        EXPECT_EQ(LoadUiString(2051), QStringLiteral("文件(&F)"));
        // Its code page and Qt's own texts come with it.
        EXPECT_STREQ(nl_langinfo(CODESET), "GBK") << stored;
        EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN")) << stored;
        // Puts the locale and Qt's texts back, so that the next round has to set them again
        // itself.
        std::setlocale(LC_CTYPE, m_ctype.c_str());
        InstallQtTranslations(QString());
    }
}

TEST_F(LanguageTest, OtherDesktopLanguageWithoutItsModuleShowsMessage)
{
    // The Chinese module is there, but the desktop asks for German: falling back from the wanted
    // language is what brings up the message.
    qputenv("LANG", "de_DE.UTF-8");
    WriteModule(QStringLiteral("zh_CN.tsv"), "");
    LANGID language = 0;
    SelectStartupLanguage(Folder(), false, language);
    EXPECT_EQ(language, 0x0804);
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(LanguageTest, ModuleNameMatchesWithoutCaseAndItsTextsComeFirst)
{
    WriteModule(QStringLiteral("DE_de.tsv"), "# German\n2051\tDatei(&D)\n2062\tBearbeiten(&B)\n");
    EXPECT_TRUE(IsLanguageUsable(Folder(), 0x0407));
    EXPECT_TRUE(IsLanguageUsable(Folder(), 0x0804));
    // French has no module here, whereas Chinese counts as usable without one.
    EXPECT_FALSE(IsLanguageUsable(Folder(), 0x040C));
    QList<LANGID> available;
    // The list takes no folder: it rests on what the calls above found. English is in it without a
    // module, while Chinese is left out although it is usable.
    ListAvailableLanguages(available);
    EXPECT_EQ(available, (QList<LANGID>{0x0407, 0x0409}));

    LANGID language = 0x0407;
    SelectStartupLanguage(Folder(), false, language);
    EXPECT_EQ(language, 0x0407);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(LoadUiString(2051), QStringLiteral("Datei(&D)"));
    // A text the module lacks comes from the program.
    EXPECT_EQ(LoadUiString(1700), QStringLiteral("姓名: %s"));
    EXPECT_TRUE(LoadUiString(99999).isEmpty());
}

TEST_F(LanguageTest, LoadingRules)
{
    WriteModule(QStringLiteral("fr_FR.tsv"), "2051\tFichier\n");
    WriteModule(QStringLiteral("it_IT.tsv"), "2051 broken line without a tab\n");
    // Loading relies on the scan to know which modules the folder holds.
    ScanLanguageDlls(Folder(), Folder(), false);
    // Not in the folder: nothing changes.
    EXPECT_FALSE(LoadLanguageDll(Folder(), Folder(), 0x0407, false));
    EXPECT_TRUE(LoadLanguageDll(Folder(), Folder(), 0x040C, false));
    EXPECT_EQ(LoadUiString(2051), QStringLiteral("Fichier"));
    // A language without a module leaves the loaded French in place; the broken Italian module
    // below, which was found but cannot be read, drops it for the program's texts.
    EXPECT_FALSE(LoadLanguageDll(Folder(), Folder(), 0x0407, false));
    EXPECT_EQ(LoadUiString(2051), QStringLiteral("Fichier"));
    // A module that does not parse is not loaded, and the program's texts show.
    EXPECT_FALSE(LoadLanguageDll(Folder(), Folder(), 0x0410, false));
    EXPECT_EQ(LoadUiString(2051), QStringLiteral("文件(&F)"));
    // English is known without a scan but has no module here.
    EXPECT_FALSE(LoadLanguageDll(Folder(), Folder(), 0x0409, false));
}

TEST_F(LanguageTest, ScanRunsOnceUnlessForced)
{
    ScanLanguageDlls(Folder(), Folder(), false);
    // An empty file is enough, since the scan goes by the name and not by the content.
    WriteModule(QStringLiteral("ru_RU.tsv"), "");
    ScanLanguageDlls(Folder(), Folder(), false);
    // Asking whether a language is usable does not scan again either, so the new module stays
    // unknown until a forced scan.
    EXPECT_FALSE(IsLanguageUsable(Folder(), 0x0419));
    ScanLanguageDlls(Folder(), Folder(), true);
    EXPECT_TRUE(IsLanguageUsable(Folder(), 0x0419));
}

TEST_F(LanguageTest, MessageBoxOwnerTextsAndAnswer)
{
    // Answers No where the fixture's handler says OK, so the test can tell that the answer is
    // passed through.
    MsgBox::setHandler([this](MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int flags) {
        m_boxes.push_back({owner, text, caption, flags});
        return IDNO;
    });
    EXPECT_EQ(AppMessageBox(nullptr, 1758, 1647, MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].owner, 0u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("连接服务器失败。"));
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("提示"));
    // The flags reach the handler combined: 0x04 for Yes and No plus 0x20 for the question icon.
    EXPECT_EQ(m_boxes[0].flags, 0x24u);

    QWidget owner;
    AppMessageBox(&owner, QStringLiteral("text"), QStringLiteral("caption"), MB_OK | MB_ICONWARNING);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[1].owner, 0u);
    // The owner travels as a handle, which must lead back to the very same widget.
    EXPECT_EQ(WndWidget(m_boxes[1].owner), &owner);
    EXPECT_EQ(m_boxes[1].flags, 0x30u);
}

TEST_F(LanguageTest, MessageBoxButtonsReadAsTheStringTable)
{
    // Takes the recording handler out, so that real message boxes appear and their buttons can be
    // read.
    MsgBox::setHandler(nullptr);
    InstallAppMessageBox();
    struct Case {
        unsigned int flags;
        // Sorted by character code, because the order of the buttons in a box may differ with the
        // platform's style.
        QStringList texts;  // sorted
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, {QStringLiteral("确定")}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {QStringLiteral("否"), QStringLiteral("是")}, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {QStringLiteral("取消"), QStringLiteral("否"), QStringLiteral("是")}, IDYES},
        {MB_OKCANCEL, {QStringLiteral("取消"), QStringLiteral("确定")}, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Answer with the button whose text belongs to the expected answer.
        const QString answerText = c.answer == IDNO ? QStringLiteral("否")
                                 : c.answer == IDYES ? QStringLiteral("是")
                                 : c.answer == IDCANCEL ? QStringLiteral("取消") : QStringLiteral("确定");
        QStringList texts;
        // Has to be set up before AppMessageBox, which does not return until the box is closed.
        // The box runs inside that call, so capturing the local variables by reference holds.
        OnNextModal<QMessageBox>([&texts, answerText, &c](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                texts.append(button->text());
            if (c.flags == (MB_YESNOCANCEL | MB_ICONQUESTION)) {
                EXPECT_TRUE(SaveScreen(box, QStringLiteral("AppMessageBox")));
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answerText) {
                    button->click();
                    return;
                }
            }
            // Closes the box when no button has the wanted text, so the test fails instead of
            // waiting for ever.
            box->reject();
        });
        const int answer = AppMessageBox(nullptr, 1943, 1647, c.flags);
        texts.sort();
        EXPECT_EQ(texts, c.texts) << c.flags;
        EXPECT_EQ(answer, c.answer) << c.flags;
    }
}

TEST_F(LanguageTest, CodePageOfTheLanguageForTheCLibrary)
{
    // The desktop's Traditional Chinese has no GBK locale: the language's own name gives one.
    ASSERT_NE(std::setlocale(LC_CTYPE, "zh_TW.UTF-8"), nullptr) << "the locale zh_TW.UTF-8 is missing";
    ASSERT_TRUE(ApplyLanguageCodePage(0x0804)) << "the locale zh_CN.GBK is missing";
    EXPECT_STREQ(nl_langinfo(CODESET), "GBK");
    wchar_t wide[8] = {};
    // The four GBK bytes make two characters. The array has room for the terminating zero, so it
    // can be read as a string below.
    EXPECT_EQ(std::mbstowcs(wide, "\xD6\xD0\xCE\xC4", 8), 2u);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"中文"));

    // No row, or no installed locale of the code page (Russian in CP1251): the locale stays.
    ASSERT_NE(std::setlocale(LC_CTYPE, "zh_CN.UTF-8"), nullptr);
    // The loop does not set the locale again, so each refusal must leave it as it was for the next
    // id as well.
    for (LANGID langId : {LANGID(0x1234), LANGID(0x0419), LANGID(0)}) {
        EXPECT_FALSE(ApplyLanguageCodePage(langId)) << langId;
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8") << langId;
    }
}

TEST_F(LanguageTest, WidgetHandlesEndWithTheWidget)
{
    // Declared outside the block so that it outlives the widget and can be tried after the
    // widget's end.
    WndHandle handle = 0;
    {
        QWidget widget;
        handle = WidgetWnd(&widget);
        EXPECT_NE(handle, 0u);
        // Asking again gives the same handle, so handles can be compared to tell widgets apart.
        EXPECT_EQ(WidgetWnd(&widget), handle);
        EXPECT_EQ(WndWidget(handle), &widget);
    }
    // A handle kept too long gives a null pointer, not one to a destroyed widget, so callers have
    // to check for null.
    EXPECT_EQ(WndWidget(handle), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    // No widget maps to 0, the same value that message boxes without an owner carry.
    EXPECT_EQ(WidgetWnd(nullptr), 0u);
}

} // namespace
