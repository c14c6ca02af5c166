/*
 * Drives the options sheet as a user would, with clicks, typed text and list choices, and checks
 * where the settings end up: Preferences.ini, the user's preferences row, the autostart entry and
 * the automatic-receive timer. The fixture connects a user, swaps in known printers and a
 * recording message box, and LoadStores puts both stores into a known state before a sheet opens.
 * Controls are found by their number, which is their object name; 1 is OK, 2 is Cancel and 12321
 * is Apply. Read the preferences object before WrittenIni, which deletes it to get the file
 * written.
 */
#include "CClientDBManager.h"
#include "CDBUsrCfg.h"
#include "CDlgOptionManager.h"
#include "CPageGeneral.h"
#include "CPreferences.h"
#include "CPrinterBackend.h"
#include "CServer.h"
#include "CToviFaxCDoc.h"
#include "DialogBuilder.h"
#include "FileSizeLimit.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "Linkwork.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A fixed list, so the results do not depend on the printers of the machine. Two names begin
// alike, which tells an exact match from a match on the beginning; in the list on the sheet they
// stand at 1 and 2.
class ListedPrinters : public CPrinterBackend {
public:
    QStringList PrinterNames() const override
    {
        return {QStringLiteral("Office Laser"), QStringLiteral("Front Desk"), QStringLiteral("Front Desk 2")};
    }
    QString DefaultPrinterName() const override { return QStringLiteral("Office Laser"); }
    bool SelectPrinter(const QString&, QPrinter&) const override { return false; }
};

// A logged-on user with a database of its own (a real encrypted file in the test's data folder), the printers above, the languages folder beside
// the test program (simplified Chinese and German), and message boxes answered and recorded.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection comes first, because LoadStores at the end writes the preferences row
        // into this database.
        ASSERT_TRUE(CClientDBManager::ConnectDB(m_user));
        ASSERT_TRUE(m_config.isValid());
        // Moves the desktop's configuration folder into the temporary one, so the autostart entry
        // written by a test does not reach the real desktop session.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Both would win over LANG, which is set to simplified Chinese below; the expected texts
        // are in that language.
        qunsetenv("LC_ALL");
        qunsetenv("LC_CTYPE");
        qputenv("LANG", "zh_CN.UTF-8");
        DialogBuilder::SetTextSource(LoadUiString);
        CPrinterBackend::SetBackend(std::make_unique<ListedPrinters>());
        // Right 11 lets the user switch on direct printing: with 1|30 instead, box 1304 is
        // disabled.
        CServer::Permission.ParsePerm(QStringLiteral("1|11"));
        // A box is recorded as caption, text and flags in hexadecimal, with bars between them, and
        // answered with OK at once, so no test waits for a user.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            m_boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return IDOK;
        });
        // Remembered now, because later the file is read and written while no preferences object
        // exists.
        m_iniPath = GetPreferences()->PathName();
        LoadStores("", UsrCfg_s());
    }
    void TearDown() override
    {
        DeletePreferences();
        ResetLanguageState();
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        MsgBox::setHandler(nullptr);
        CPrinterBackend::SetBackend(nullptr);
        CClientDBManager::Disconnect();
    }

    // Preferences.ini with that text and the user's preferences row as given, read as at start-up.
    void LoadStores(const char* ini, UsrCfg_s row)
    {
        // Deleting the old object writes Preferences.ini, so it has to happen before the new text
        // goes into the file; the other way round the text would be overwritten.
        DeletePreferences();
        ResetLanguageState();
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        GetPreferences();
        ASSERT_TRUE(CDBUsrCfg::ModiGlobalCfg(row));
        // The copy in memory is emptied and the connection opened again, so that what a sheet
        // shows afterwards comes from the database and not from the test before.
        CServer::m_UsrPref = UsrCfg_s();
        CClientDBManager::Disconnect();
        ASSERT_TRUE(CClientDBManager::ConnectDB(m_user));
        m_boxes.clear();
    }
    // The preferences row as the library stores it when the connection closes, read back.
    UsrCfg_s StoredRow()
    {
        UsrCfg_s row;
        // The row goes through the database and back, so a field lost on the way shows up in the
        // comparison.
        EXPECT_TRUE(CDBUsrCfg::ModiGlobalCfg(CServer::m_UsrPref));
        EXPECT_TRUE(CDBUsrCfg::GetGlobalCfg(row));
        return row;
    }
    // Preferences.ini as written at exit.
    QByteArray WrittenIni()
    {
        // Writing happens in the deletion. Pointers got from GetPreferences() before are void
        // after this call.
        DeletePreferences();
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString IniPath() const { return m_iniPath; }
    QString AutoStartPath() const { return m_config.path() + QStringLiteral("/autostart/ToviFaxCAutoStart.desktop"); }

    // Finds a control of the sheet by its number in decimal. T has to be a class the control
    // really has, since findChild also matches on the type; a missing one is reported with its
    // number and the caller gets null.
    template <typename T>
    static T* Item(QWidget* sheet, int id)
    {
        T* item = sheet->findChild<T*>(QString::number(id));
        EXPECT_NE(item, nullptr) << id;
        return item;
    }
    static QAbstractButton* Check(QWidget* sheet, int id) { return Item<QAbstractButton>(sheet, id); }
    static QComboBox* Combo(QWidget* sheet, int id) { return Item<QComboBox>(sheet, id); }
    static QLineEdit* Edit(QWidget* sheet, int id) { return Item<QLineEdit>(sheet, id); }
    // A choice of the user in a list.
    static void Choose(QComboBox* list, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt keeps for choices made by the
        // user, so the signal is sent by hand. This also works on a disabled list.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The text goes in key by key, so signals and validators act as they do for a typing user.
        // Clearing first makes an empty text possible: then no key is sent at all.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // click() does nothing on a disabled button, so pressing Apply has an effect only after an
    // edit.
    static void Press(QWidget* sheet, int id) { Item<QPushButton>(sheet, id)->click(); }

    QTemporaryDir m_config;
    QString m_user = QStringLiteral("options-user");
    QString m_iniPath;
    // Boxes shown since the last clear(), in order; a refused edit or a restart notice is proved
    // by its content, a quiet run by its being empty.
    QStringList m_boxes;
};

// The flags of the warning box as the handler records them, in hexadecimal without a prefix.
const char kWarning[] = "30";

TEST_F(OptionsTest, TheSheetShowsItsPagesWithTheirTexts)
{
    CDlgOptionManager sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("选项"));
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0)->Caption(), QStringLiteral("基本"));
    EXPECT_EQ(sheet.GetPage(1)->Caption(), QStringLiteral("传真"));
    EXPECT_EQ(sheet.GetPage(2)->Caption(), QStringLiteral("网络"));
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("navigation"))->width(), 100);
    const struct {
        int id;
        const char* text;
    } texts[] = {
        {1204, "登录后立即收发传真"}, {1206, "登录时自动运行"}, {1207, "间隔"},
        {1257, "传真浏览视图支持滚动条操作"}, {1304, "直接打印新接收的传真"}, {1305, "打印内部转发的传真"},
        {1307, "打印大厅内剪切复制的传真"}, {2160, "保存传真前选择保存页"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(Check(&sheet, t.id)->text(), QString::fromUtf8(t.text)) << t.id;
    EXPECT_EQ(Item<QWidget>(&sheet, 1567)->property("text").toString(), QStringLiteral("分钟自动接收发传真"));
    EXPECT_EQ(Item<QWidget>(&sheet, 1569)->property("text").toString(), QStringLiteral("默认打印机:"));
    EXPECT_EQ(Item<QWidget>(&sheet, 1568)->property("title").toString(), QStringLiteral("直接打印"));
    EXPECT_EQ(Item<QWidget>(&sheet, 1570)->property("title").toString(), QStringLiteral("系统托盘"));
    EXPECT_EQ(Item<QWidget>(&sheet, 2048)->property("title").toString(), QStringLiteral("语言"));
    QComboBox* close = Combo(&sheet, 1233);
    ASSERT_EQ(close->count(), 3);
    EXPECT_EQ(close->itemText(0), QStringLiteral("询问"));
    EXPECT_EQ(close->itemText(1), QStringLiteral("立即关闭"));
    EXPECT_EQ(close->itemText(2), QStringLiteral("最小化到系统托盘区"));
    QComboBox* minimise = Combo(&sheet, 1236);
    ASSERT_EQ(minimise->count(), 2);
    EXPECT_EQ(minimise->itemText(0), QStringLiteral("标准"));
    EXPECT_EQ(minimise->itemText(1), QStringLiteral("最小化到系统托盘区"));
    EXPECT_EQ(Combo(&sheet, 1306)->count(), 3);
    EXPECT_FALSE(Item<QPushButton>(&sheet, 12321)->isEnabled());
    EXPECT_TRUE(SaveScreen(&sheet, QStringLiteral("CDlgOptionManager")));

    sheet.SetActivePage(1);
    EXPECT_EQ(Item<QWidget>(&sheet, 2167)->property("text").toString(), QStringLiteral("数据库路径:"));
    EXPECT_EQ(Item<QPushButton>(&sheet, 2166)->text(), QStringLiteral("..."));
    EXPECT_TRUE(SaveScreen(&sheet, QStringLiteral("CDlgOptionManager-Fax")));

    sheet.SetActivePage(2);
    EXPECT_EQ(Item<QWidget>(&sheet, 1572)->property("title").toString(), QStringLiteral("服务器信息"));
    EXPECT_EQ(Item<QWidget>(&sheet, 1398)->property("text").toString(), QStringLiteral("服务器IP:"));
    EXPECT_EQ(Item<QWidget>(&sheet, 1399)->property("text").toString(), QStringLiteral("服务器TCP端口:"));
    EXPECT_EQ(Item<QWidget>(&sheet, 2212)->property("text").toString(), QStringLiteral("服务端UDP端口:"));
    // Every page has its icon in the page list.
    const auto* navigation = sheet.findChild<QListWidget*>(QStringLiteral("navigation"));
    ASSERT_NE(navigation, nullptr);
    for (int i = 0; i < navigation->count(); ++i)
        EXPECT_FALSE(navigation->item(i)->icon().isNull()) << i;
    EXPECT_TRUE(SaveScreen(&sheet, QStringLiteral("CPageNet")));
}

TEST_F(OptionsTest, TheNetworkPageKeepsAHostNameAndRefusesWhatItCannotRead)
{
    LoadStores("[Server]\nAddress=fax.corp.example\nTCPPort=61188\nUDPPort=61189\n", UsrCfg_s());
    {
        // The sheet is gone at the end of this block, before WrittenIni deletes the preferences it
        // works on.
        CDlgOptionManager sheet;
        sheet.show();
        sheet.SetActivePage(2);
        QLineEdit* address = Edit(&sheet, 1210);
        auto* tcp = Item<QSpinBox>(&sheet, 1212);
        EXPECT_EQ(address->text(), QStringLiteral("fax.corp.example"));
        EXPECT_EQ(tcp->value(), 61188);
        EXPECT_FALSE(sheet.GetPage(2)->IsModified());
        // Only the port changes: the name is stored as it stands.
        tcp->setValue(7000);
        EXPECT_TRUE(sheet.GetPage(2)->IsModified());
        Press(&sheet, CMFCPropertySheet::ID_APPLY_NOW);
        EXPECT_EQ(GetPreferences()->m_strServerAddress, QStringLiteral("fax.corp.example"));
        EXPECT_EQ(GetPreferences()->m_nServerPort, 7000);
        EXPECT_TRUE(m_boxes.isEmpty());

        // An address that is none: a message, the page stays open and nothing is stored.
        Type(address, QStringLiteral("fax corp:80"));
        // A valid new port beside the bad address shows that the refusal holds back the whole
        // page; 7001 stays in the box and is stored by the later OK.
        tcp->setValue(7001);
        Press(&sheet, CMFCPropertySheet::IDOK);
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("提示|服务器地址无效。"))) << m_boxes[0].toStdString();
        EXPECT_TRUE(m_boxes[0].endsWith(kWarning));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(GetPreferences()->m_strServerAddress, QStringLiteral("fax.corp.example"));
        EXPECT_EQ(GetPreferences()->m_nServerPort, 7000);

        // Spaces around the address are dropped, while the space inside the refused one was not;
        // colons are fine in an IPv6 address.
        Type(address, QStringLiteral(" 2001:db8::7 "));
        Press(&sheet, CMFCPropertySheet::IDOK);
        EXPECT_FALSE(sheet.isVisible());
    }
    EXPECT_EQ(GetPreferences()->m_strServerAddress, QStringLiteral("2001:db8::7"));
    EXPECT_EQ(GetPreferences()->m_nServerPort, 7001);
    EXPECT_TRUE(WrittenIni().contains("[Server]\nAddress=2001:db8::7\nTCPPort=7001\nUDPPort=61189\n"));
}

// Each control shows its store's value when the sheet opens.
TEST_F(OptionsTest, ThePagesShowTheStoredSettings)
{
    // One row is a state of both stores and the rights, followed by what the controls have to
    // show. printDirEnabled is for box 1304, othersEnabled for 1305, 1306 and 1307, which need
    // both the right 11 and direct printing switched on.
    struct Row {
        const char* name;
        const char* ini;
        int bInterval, nIntervalMin, bPrintDir, bPrintInner, bPrintHall;
        const char* printer;
        const char* perms;
        bool rwLogin, runStartup, viewScroll, deleteBeforeSave;
        bool printDirEnabled, othersEnabled;
        const char* printerShown;
        int closeIndex, minimiseIndex;
        int language;
        const char* dbFolder;
    };
    // A stored printer is matched without regard to case: "front desk" shows "Front Desk". An
    // unknown one shows "Office Laser", and a mode outside its list, such as CloseMode=7, leaves
    // the list without a choice, index -1. The last row has bPrintDir=1 and yet the three
    // dependent controls stay disabled, because right 11 is missing.
    const Row rows[] = {
        {"defaults", "", 1, 10, 0, 0, 0, "", "1|11",
         true, false, true, true, true, false, "Office Laser", 0, 1, 0x0804, ""},
        {"stored", "[General]\nRWLogin=0\nRunStartup=1\nCloseMode=2\nTrayMinimise=0\nViewScroll=0\nLanguage=1031\n"
                   "DeleteBeforeSave=0\n[Fax]\nDBFolder=/srv/fax/\n",
         0, 45, 1, 1, 0, "front desk", "11",
         false, true, false, false, true, true, "Front Desk", 2, 0, 0x0407, "/srv/fax/"},
        {"outside the lists", "[General]\nCloseMode=7\nTrayMinimise=3\n", 1, 65536, 1, 0, 1, "Gone Printer", "11",
         true, false, true, true, true, true, "Office Laser", -1, -1, 0x0804, ""},
        {"without the right to keep faxes", "", 1, 10, 1, 1, 1, "Front Desk 2", "1|30",
         true, false, true, true, false, false, "Front Desk 2", 0, 1, 0x0804, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UsrCfg_s cfg;
        cfg.bInterval = row.bInterval;
        cfg.nIntervalMin = row.nIntervalMin;
        cfg.bPrintDir = row.bPrintDir;
        cfg.bPrintInner = row.bPrintInner;
        cfg.bPrintHall = row.bPrintHall;
        cfg.strPrinter = QString::fromUtf8(row.printer);
        LoadStores(row.ini, cfg);
        // Set before the sheet is built, so that the sheet opens with these rights.
        CServer::Permission.ParsePerm(QString::fromLatin1(row.perms));
        CDlgOptionManager sheet;
        sheet.show();
        sheet.SetActivePage(1);
        EXPECT_EQ(Check(&sheet, 1204)->isChecked(), row.rwLogin);
        EXPECT_EQ(Check(&sheet, 1206)->isChecked(), row.runStartup);
        EXPECT_EQ(Check(&sheet, 1257)->isChecked(), row.viewScroll);
        EXPECT_EQ(Check(&sheet, 2160)->isChecked(), row.deleteBeforeSave);
        EXPECT_EQ(Check(&sheet, 1207)->isChecked(), row.bInterval != 0);
        EXPECT_EQ(Edit(&sheet, 1208)->text(), QString::number(row.nIntervalMin));
        EXPECT_EQ(Check(&sheet, 1304)->isChecked(), row.bPrintDir != 0);
        EXPECT_EQ(Check(&sheet, 1305)->isChecked(), row.bPrintInner != 0);
        EXPECT_EQ(Check(&sheet, 1307)->isChecked(), row.bPrintHall != 0);
        EXPECT_EQ(Check(&sheet, 1304)->isEnabled(), row.printDirEnabled);
        for (int id : {1305, 1306, 1307})
            EXPECT_EQ(Item<QWidget>(&sheet, id)->isEnabled(), row.othersEnabled) << id;
        EXPECT_EQ(Combo(&sheet, 1306)->currentText(), QString::fromUtf8(row.printerShown));
        EXPECT_EQ(Combo(&sheet, 1233)->currentIndex(), row.closeIndex);
        EXPECT_EQ(Combo(&sheet, 1236)->currentIndex(), row.minimiseIndex);
        EXPECT_EQ(Combo(&sheet, 2047)->currentData().toInt(), row.language);
        EXPECT_EQ(Edit(&sheet, 2168)->text(), QString::fromUtf8(row.dbFolder));
        EXPECT_FALSE(Item<QPushButton>(&sheet, 12321)->isEnabled()) << "showing the values is no edit";
        EXPECT_TRUE(m_boxes.isEmpty()) << qPrintable(m_boxes.join('\n'));
    }
}

// OK stores every control into Preferences.ini (written at exit) and the preferences row (saved
// when the connection closes).
TEST_F(OptionsTest, OkStoresEveryControlWhereItBelongs)
{
    CDlgOptionManager sheet;
    sheet.show();
    // The order matters: 1305 and 1307 are disabled until 1304 is on, and click() on a disabled
    // box changes nothing. From the default settings the first five become 0, 1, 0, 0, 0 and the
    // three printing boxes 1.
    for (int id : {1204, 1206, 1207, 1257, 2160, 1304, 1305, 1307})
        Check(&sheet, id)->click();
    // The interval has just been switched off, yet its minutes are stored.
    Type(Edit(&sheet, 1208), QStringLiteral("30"));
    Choose(Combo(&sheet, 1306), 1);
    Choose(Combo(&sheet, 1233), 2);
    Choose(Combo(&sheet, 1236), 0);
    EXPECT_TRUE(Item<QPushButton>(&sheet, 12321)->isEnabled());
    Press(&sheet, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.isEmpty()) << qPrintable(m_boxes.join('\n'));

    const UsrCfg_s row = StoredRow();
    EXPECT_EQ(row.bInterval, 0);
    EXPECT_EQ(row.nIntervalMin, 30);
    EXPECT_EQ(row.bPrintDir, 1);
    EXPECT_EQ(row.bPrintInner, 1);
    EXPECT_EQ(row.bPrintHall, 1);
    EXPECT_EQ(row.strPrinter, QStringLiteral("Front Desk"));
    // The whole file is compared, which also fixes the order of the keys and the blank line
    // between sections. Language is written in decimal, 2052 for 0x0804, and settings not touched
    // here, such as the server address, appear with their defaults.
    EXPECT_EQ(WrittenIni().toStdString(), std::string("[General]\n"
                                       "RWLogin=0\n"
                                       "RunStartup=1\n"
                                       "SavePassword=0\n"
                                       "CloseMode=2\n"
                                       "TrayMinimise=0\n"
                                       "ViewScroll=0\n"
                                       "Language=2052\n"
                                       "DeleteBeforeSave=0\n"
                                       "\n"
                                       "[Fax]\n"
                                       "DBFolder=\n"
                                       "\n"
                                       "[Server]\n"
                                       "Address=127.0.0.1\n"
                                       "TCPPort=61188\n"
                                       "UDPPort=61189\n"));
}

TEST_F(OptionsTest, ApplyStoresAndCancelDropsTheEdits)
{
    {
        CDlgOptionManager sheet;
        sheet.show();
        QPushButton* apply = Item<QPushButton>(&sheet, 12321);
        Check(&sheet, 1304)->click();
        EXPECT_TRUE(apply->isEnabled());
        EXPECT_TRUE(Combo(&sheet, 1306)->isEnabled()) << "the printer follows direct printing";
        Press(&sheet, 12321);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(CServer::m_UsrPref.bPrintDir, 1);
        // The row held no printer before. Apply stores the one the list shows, even though the
        // user chose none.
        EXPECT_EQ(CServer::m_UsrPref.strPrinter, QStringLiteral("Office Laser"));
        // Edits made after Apply: Cancel must drop these two and leave the direct printing already
        // applied.
        Check(&sheet, 1257)->click();
        Choose(Combo(&sheet, 1233), 1);
        Press(&sheet, 2);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(GetPreferences()->m_nViewScroll, 1);
    EXPECT_EQ(GetPreferences()->m_nCloseMode, 0);
    EXPECT_EQ(StoredRow().bPrintDir, 1);
}

// Minutes between automatic sends and receives: 1 to 65536 while the interval is on; a refusal
// says so, puts the focus on the minutes and stores nothing after the interval switch.
TEST_F(OptionsTest, TheIntervalMustLieBetweenTheLimits)
{
    // minutes is what gets typed, stored is what the preferences row holds after Apply. A refusal
    // keeps the value of the row before, so the rows build on each other.
    struct Row {
        bool on;
        const char* minutes;
        bool accepted;
        int stored;
    };
    // 65536 is the last number accepted and 65537 the first refused above it. An empty text and a
    // number too long for an integer are refused like 0. With the interval off the limits are not
    // checked, so 0 is stored.
    const Row rows[] = {
        {true, "0", false, 10},   {true, "65536", true, 65536}, {true, "65537", false, 65536},
        {true, "", false, 65536}, {true, "99999999999999999999999", false, 65536},
        {true, "1", true, 1},     {false, "0", true, 0},
    };
    CDlgOptionManager sheet;
    sheet.show();
    sheet.activateWindow();
    // focusWidget() is null while no window of the program is active, so the focus check needs
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QLineEdit* minutes = Edit(&sheet, 1208);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minutes);
        m_boxes.clear();
        if (Check(&sheet, 1207)->isChecked() != row.on)
            Check(&sheet, 1207)->click();
        Type(minutes, QString::fromLatin1(row.minutes));
        // Edits after the interval that a refusal must leave unstored.
        Choose(Combo(&sheet, 1306), 2);
        Choose(Combo(&sheet, 1233), 1);
        QComboBox* languages = Combo(&sheet, 2047);
        // Left out of accepted rows: a stored language change would load the other module and
        // raise the restart message, and the check for no message would fail.
        if (!row.accepted)
            Choose(languages, languages->findData(0x0407));
        // Takes the focus off the minutes, so that finding it there again proves that the refusal
        // moved it.
        Check(&sheet, 1304)->setFocus();
        Press(&sheet, 12321);
        EXPECT_EQ(CServer::m_UsrPref.bInterval, row.on ? 1 : 0);
        EXPECT_EQ(CServer::m_UsrPref.nIntervalMin, row.stored);
        if (row.accepted) {
            EXPECT_TRUE(m_boxes.isEmpty()) << qPrintable(m_boxes.join('\n'));
            EXPECT_EQ(CServer::m_UsrPref.strPrinter, QStringLiteral("Front Desk 2"));
            EXPECT_EQ(GetPreferences()->m_nCloseMode, 1);
        } else {
            EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|间隔时间必须是介于0和65536之间的数字。|") + kWarning});
            EXPECT_EQ(QApplication::focusWidget(), minutes);
            EXPECT_EQ(GetPreferences()->GetLanguage(), 0x0804);
            // Undone in the list, or the next accepted row would store German.
            Choose(languages, languages->findData(0x0804));
        }
        // Back to the first values, so that the next refusal shows what it leaves alone.
        Choose(Combo(&sheet, 1306), 0);
        Choose(Combo(&sheet, 1233), 0);
        if (!row.accepted) {
            EXPECT_EQ(CServer::m_UsrPref.strPrinter, QString());
            EXPECT_EQ(GetPreferences()->m_nCloseMode, 0);
        } else {
            // Emptied in the stores themselves, because an accepted row has put its values there
            // and putting the lists back does not apply them.
            CServer::m_UsrPref.strPrinter.clear();
            GetPreferences()->m_nCloseMode = 0;
        }
    }
}

// The automatic send and receive runs every so many minutes while the interval is on; a refused
// interval leaves it as it was.
TEST_F(OptionsTest, TheAutomaticSendAndReceiveFollowsTheInterval)
{
    QWidget mainWindow;
    SetMainWnd(WidgetWnd(&mainWindow));
    CDlgOptionManager sheet;
    sheet.show();
    ASSERT_TRUE(Check(&sheet, 1207)->isChecked());
    Type(Edit(&sheet, 1208), QStringLiteral("30"));
    Press(&sheet, 12321);
    EXPECT_EQ(AutoReceiveTimerInterval(), 30 * 60000);
    Check(&sheet, 1207)->click();
    Press(&sheet, 12321);
    EXPECT_EQ(AutoReceiveTimerInterval(), 0);
    // The switch goes on with 0 minutes, which is refused, so the timer that was stopped stays
    // stopped.
    Check(&sheet, 1207)->click();
    Type(Edit(&sheet, 1208), QStringLiteral("0"));
    Press(&sheet, 12321);
    EXPECT_EQ(AutoReceiveTimerInterval(), 0);
    Type(Edit(&sheet, 1208), QStringLiteral("65536"));
    Press(&sheet, 12321);
    // 65536 minutes are 3932160000 milliseconds, more than a 32-bit int holds, so the test asks
    // for a running timer and not for the exact product.
    EXPECT_GT(AutoReceiveTimerInterval(), 0);
    // The timer has to stop and the window be deregistered before mainWindow goes at the end of
    // the test.
    StopAutoReceiveTimer();
    SetMainWnd(0);
}

// The arrows beside the minutes step them by one within 0 to 65536; a typed number outside the
// range or no number at all starts again from the range's end.
TEST_F(OptionsTest, TheArrowsStepTheMinutesWithinTheRange)
{
    CDlgOptionManager sheet;
    sheet.show();
    QLineEdit* minutes = Edit(&sheet, 1208);
    const QList<QToolButton*> arrows = Item<QWidget>(&sheet, 1209)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    // At the limits a step changes nothing. 70000 is pulled back to 65536, and an empty text
    // becomes 0 without the step being added.
    const struct {
        const char* typed;
        QToolButton* arrow;
        const char* shown;
    } rows[] = {
        {"10", up, "11"}, {"10", down, "9"}, {"0", down, "0"}, {"65536", up, "65536"},
        {"70000", up, "65536"}, {"", up, "0"},
    };
    for (const auto& row : rows) {
        Type(minutes, QString::fromLatin1(row.typed));
        row.arrow->click();
        EXPECT_EQ(minutes->text(), QString::fromLatin1(row.shown)) << row.typed;
    }
    EXPECT_TRUE(Item<QPushButton>(&sheet, 12321)->isEnabled());
}

// The entry of another copy, replaced by this one's on a disk that refuses the last flush: the
// older entry stays whole and the reason is named; once there is room the entry is written.
TEST_F(OptionsTest, AnAutostartEntryTheDiskRefusesLeavesTheOlderOneWhole)
{
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=ToviFaxC\nExec=\"/opt/other/ToviFaxC\"\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(AutoStartPath()).absolutePath()));
    QFile file(AutoStartPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(other);
    file.close();
    QString reason;
    bool set = true;
    {
        // The limit holds for this block, so the second SetAutoStart below runs without it.
        FileSizeLimit limit(30);
        ASSERT_TRUE(limit.Active());
        set = CPageGeneral::SetAutoStart(&reason);
    }
    EXPECT_FALSE(set);
    EXPECT_EQ(reason, QStringLiteral("文件过大"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), other);
    file.close();
    // The older entry stands alone in the folder: no half-written or temporary file is left beside
    // it.
    EXPECT_EQ(QDir(QFileInfo(AutoStartPath()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("ToviFaxCAutoStart.desktop")});
    EXPECT_TRUE(CPageGeneral::SetAutoStart(&reason));
    EXPECT_TRUE(CPageGeneral::IsAutoStartSet());
}

// Run at start-up is the desktop's autostart entry of this program file.
TEST_F(OptionsTest, RunAtStartUpWritesAndRemovesTheAutostartEntry)
{
    // The path of the program is in quotes, so a space in it does not split the command.
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=ToviFaxC\n"
                             "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n";
    // A fresh sheet reads the stored state; the box is clicked only when it differs from the wish,
    // since a click on a box already right would turn it over.
    auto runSheet = [this](bool on) {
        CDlgOptionManager sheet;
        sheet.show();
        if (Check(&sheet, 1206)->isChecked() != on)
            Check(&sheet, 1206)->click();
        Press(&sheet, 1);
    };
    auto read = [this] {
        QFile file(AutoStartPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_FALSE(CPageGeneral::IsAutoStartSet());
    runSheet(true);
    EXPECT_EQ(read(), entry);
    EXPECT_TRUE(CPageGeneral::IsAutoStartSet());
    runSheet(false);
    EXPECT_FALSE(QFile::exists(AutoStartPath()));
    EXPECT_EQ(GetPreferences()->m_nRunStartup, 0);

    // The entry of another copy of the program stays when this one is told not to start, and
    // gives way when it is told to.
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=ToviFaxC\nExec=\"/opt/other/ToviFaxC\"\n";
    QFile file(AutoStartPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(other);
    file.close();
    // An entry that starts another program file does not count as set.
    EXPECT_FALSE(CPageGeneral::IsAutoStartSet());
    // Makes the box come up checked, so that runSheet(false) really switches it off; unchecked
    // already, it would not be clicked.
    GetPreferences()->m_nRunStartup = 1;
    runSheet(false);
    EXPECT_EQ(read(), other);
    runSheet(true);
    EXPECT_EQ(read(), entry);
}

TEST_F(OptionsTest, ALanguageChangeIsStoredAndItsModuleLoaded)
{
    CDlgOptionManager sheet;
    sheet.show();
    QComboBox* languages = Combo(&sheet, 2047);
    const int german = languages->findData(0x0407);
    ASSERT_GE(german, 0);
    ASSERT_GE(languages->findData(0x0804), 0);
    Choose(languages, languages->findData(0x0804));
    EXPECT_FALSE(Item<QPushButton>(&sheet, 12321)->isEnabled()) << "the language in use is no change";
    Choose(languages, german);
    EXPECT_TRUE(Item<QPushButton>(&sheet, 12321)->isEnabled());
    Press(&sheet, 1);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|系统语言已经更改，重新启动ToviFax后生效。|") + kWarning});
    EXPECT_EQ(GetPreferences()->GetLanguage(), 0x0407);
    // The German texts are loaded at once, while the message above still came in Chinese.
    EXPECT_EQ(LoadUiString(2131), QStringLiteral("Optionen"));
}

TEST(OptionsLanguageNames, NamesOfTheDesktopOrOfTheProgram)
{
    // Chinese, German and American English are named in their own language with the country; the
    // rows after them expect English names. The last number, 0x7C00, gives a fixed text and not an
    // empty one.
    const struct {
        LANGID langId;
        const char* name;
    } rows[] = {
        {0x0804, "简体中文 (中国)"}, {0x0407, "Deutsch (Deutschland)"}, {0x0409, "American English (United States)"},
        {2305, "Asturian"}, {2306, "Valencian"}, {2307, "Valencian (RACV)"}, {1152, "Uyghur"},
        {1082, "Maltese"}, {1110, "Galician"}, {1150, "Breton (Brezhoneg)"}, {0x7C00, "?(unknown language)?"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CPageGeneral::LanguageName(row.langId), QString::fromUtf8(row.name)) << row.langId;
}

TEST_F(OptionsTest, OnlyAnAbsoluteDataFolderIsStored)
{
    GetPreferences()->m_strDBFolder = QStringLiteral("/srv/fax/");
    const QString refused = QStringLiteral("提示|数据库路径必须是以“/”开头的完整路径。|") + kWarning;
    // The last one begins with a space: the folder is not trimmed, while the server address is.
    for (const char* typed : {"~/x", "data", "./data/", " /srv/other"}) {
        SCOPED_TRACE(typed);
        m_boxes.clear();
        CDlgOptionManager sheet;
        sheet.show();
        sheet.SetActivePage(1);
        QLineEdit* folder = Edit(&sheet, 2168);
        Type(folder, QString::fromUtf8(typed));
        Press(&sheet, 1);
        EXPECT_EQ(m_boxes, QStringList{refused});
        EXPECT_TRUE(sheet.isVisible()) << "OK keeps the sheet open";
        EXPECT_EQ(GetPreferences()->m_strDBFolder, QStringLiteral("/srv/fax/"));
        m_boxes.clear();
        // OK has kept the sheet open, so the same text can be applied again, this time by a direct
        // call to see the answer.
        EXPECT_FALSE(sheet.OnApplyNow()) << "Apply answers false";
        EXPECT_EQ(m_boxes, QStringList{refused});
        EXPECT_EQ(GetPreferences()->m_strDBFolder, QStringLiteral("/srv/fax/"));
    }
}

TEST_F(OptionsTest, TheDataFolderEndsWithASlashAndTakesEffectAtTheNextStart)
{
    QTemporaryDir chosen;
    struct Row {
        const char* typed;  // null: chosen with the folder browser
        const char* stored;
        bool message;
    };
    // Has to live as long as rows, which keeps a pointer into it.
    const QByteArray browsed = chosen.path().toUtf8() + '/';
    // The rows share the preferences and follow each other: the message comes when the stored
    // folder changes, so "/srv/fax/" after "/srv/fax" is silent, since the slash had been added
    // the first time.
    const Row rows[] = {
        {nullptr, browsed.constData(), true},
        {"/srv/fax", "/srv/fax/", true},
        {"/srv/fax/", "/srv/fax/", false},
        {"", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        m_boxes.clear();
        CDlgOptionManager sheet;
        sheet.show();
        sheet.SetActivePage(1);
        QLineEdit* folder = Edit(&sheet, 2168);
        if (row.typed) {
            Type(folder, QString::fromUtf8(row.typed));
        } else {
            // Press does not return while the modal folder browser is open, so a timer started
            // before it has to answer. A tick that finds no browser does nothing, and the next one
            // tries again.
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    browser->setDirectory(chosen.path());
                    // accept is a protected slot of QFileDialog, so it is called by name.
                    QMetaObject::invokeMethod(browser, "accept");
                }
            });
            answer.start(20);
            Press(&sheet, 2166);
            EXPECT_EQ(folder->text(), QString::fromUtf8(row.stored));
        }
        Press(&sheet, 1);
        EXPECT_EQ(GetPreferences()->m_strDBFolder, QString::fromUtf8(row.stored));
        if (row.message)
            EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|数据库的路径已经修改，重新启动ToviFax后生效。|") + kWarning});
        else
            EXPECT_TRUE(m_boxes.isEmpty());
    }
}

} // namespace
