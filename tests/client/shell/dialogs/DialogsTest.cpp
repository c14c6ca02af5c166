/*
 * Builds the settings and close-mode dialogs, works them with simulated keys and clicks, and
 * checks what reaches the shared preferences object and which message boxes were raised. The
 * fixture supplies that object and a recorder that stands in for the boxes, so a refused input
 * shows up as a text entry and the test runs on. Dialogs are opened with show() and not exec(), so
 * each test keeps control and reads result() and the preferences straight after a click. The
 * address check is also called directly with a table of texts.
 */
#include "AppMessageBox.h"
#include "CDlgCloseMode.h"
#include "CDlgConfig.h"
#include "CServerFields.h"
#include "CPreferences.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "UiString.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogBuilder::SetTextSource(LoadUiString);
        // The handler answers IDOK at once, so no box waits for a user. An entry is caption, text
        // and flags in hex joined by '|': flags 0x30 end it with "|30".
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            m_boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return IDOK;
        });
        // Each test starts from the built-in settings, not from those the test before wrote at its end.
        QFile::remove(QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(QStringLiteral("Preferences.ini")));
        // Fetched after the file is removed, and anew for each test, since TearDown deletes the
        // preferences.
        m_prefs = GetPreferences();
        m_boxes.clear();
    }
    void TearDown() override
    {
        // The recorder is still in place while the preferences are deleted. It must go before the
        // fixture does, because the lambda holds this.
        DeletePreferences();
        MsgBox::setHandler(nullptr);
    }

    CPreferences* m_prefs = nullptr;
    QStringList m_boxes;
};

// Finds a child whose object name is the decimal id, at any depth: 1210 looks for "1210". The
// result is null when no child has both that name and type T.
template <typename T>
T* Item(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

TEST_F(DialogsTest, ServerAddressTexts)
{
    struct Case {
        const char* text;
        const char* stored;  // "" when refused
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {" 10.0.0.1\t", "10.0.0.1"},
        {"010.001.0.255", "10.1.0.255"},
        {"fax.corp.example", "fax.corp.example"},
        {"Fax-01.Corp.Example.", "Fax-01.Corp.Example."},
        {"localhost", "localhost"},
        {"2001:db8::7", "2001:db8::7"},
        {"[::1]", "::1"},
        {"fe80::1%eth0", "fe80::1%eth0"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"传真.例子", "xn--dpqy88g.xn--fsqu00a"},
        {"", ""},
        {"   ", ""},
        {"300.1.2.3", ""},
        {"10.0.0", ""},
        {"1.2.3.4.5", ""},
        {"fax corp", ""},
        {"fax.corp.example:61188", ""},
        {"http://fax.corp.example", ""},
        {"-fax.example", ""},
        {"fax-.example", ""},
        {"fax..example", ""},
        {"fax_1.example", ""},
        {"2001:db8::7::1", ""},
        {"[fax.example]", ""},
        {"fe80::1%", ""},
        {"fe80::1%eth 0", ""},
        {"2001:db8::g", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckServerAddress(QString::fromUtf8(c.text)), QString::fromUtf8(c.stored)) << c.text;
    // A label of 63 characters is a name; of 64 and a name over 253 characters it is not.
    const QString label63(63, QLatin1Char('a'));
    EXPECT_EQ(CheckServerAddress(label63 + QStringLiteral(".example")), label63 + QStringLiteral(".example"));
    EXPECT_EQ(CheckServerAddress(label63 + QStringLiteral("a.example")), QString());
    // Four labels of 63 and three dots make 255 characters; left(250) cuts the last label to 58,
    // and ".com" brings the total to 254. No label is too long, so only the total length can cause
    // the refusal. Dropping the first character gives the longest accepted name, 253.
    const QString long254 = QStringList(4, label63).join(QLatin1Char('.')).left(250) + QStringLiteral(".com");
    EXPECT_EQ(long254.size(), 254);
    EXPECT_EQ(CheckServerAddress(long254), QString());
    EXPECT_EQ(CheckServerAddress(long254.mid(1)), long254.mid(1));
}

TEST_F(DialogsTest, ServerSettingsShowTheValuesAndStoreThemUnchanged)
{
    for (const char* address : {"192.168.1.20", "fax.corp.example", "2001:db8::7"}) {
        m_prefs->m_strServerAddress = QString::fromUtf8(address);
        // Set again on each pass, because the pass before stored 7000.
        m_prefs->m_nServerPort = 61188;
        CDlgConfig dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
        EXPECT_EQ(Item<QWidget>(&dialog, 1400)->property("title").toString(), QStringLiteral("服务器信息"));
        auto* ip = Item<QLineEdit>(&dialog, 1210);
        auto* tcp = Item<QSpinBox>(&dialog, 1212);
        auto* udp = Item<QSpinBox>(&dialog, 2211);
        ASSERT_TRUE(ip && tcp && udp);
        EXPECT_EQ(ip->text(), QString::fromUtf8(address));
        EXPECT_EQ(tcp->value(), 61188);
        // The test never sets the update port, so the same number must show again after an earlier
        // pass pressed OK.
        EXPECT_EQ(udp->value(), 61189);
        if (m_prefs->m_strServerAddress == QLatin1String("fax.corp.example")) {
            EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgConfig")));
        }
        // Only the port changes: the address is stored as it stands.
        tcp->selectAll();
        // The digits replace the selected text; without the selection they would be added to the
        // old number.
        QTest::keyClicks(tcp, QStringLiteral("7000"));
        QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << address;
        EXPECT_EQ(m_prefs->m_strServerAddress, QString::fromUtf8(address));
        EXPECT_EQ(m_prefs->m_nServerPort, 7000);
        EXPECT_TRUE(m_boxes.isEmpty()) << address;
    }
}

TEST_F(DialogsTest, ServerSettingsRefuseAnAddressTheyCannotReadAndWriteNothing)
{
    // An address edited by hand into something that is none is shown, and never written back.
    m_prefs->m_strServerAddress = QStringLiteral("fax corp");
    CDlgConfig dialog;
    dialog.show();
    auto* ip = Item<QLineEdit>(&dialog, 1210);
    auto* tcp = Item<QSpinBox>(&dialog, 1212);
    EXPECT_EQ(ip->text(), QStringLiteral("fax corp"));
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("7000"));
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes[0], QStringLiteral("提示|") + LoadUiString(40120) + QStringLiteral("|30"));
    EXPECT_TRUE(dialog.isVisible());
    // 0 is also the result of a dialog nobody has answered, so the visibility check above is what
    // shows that OK did not close it.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(ip->selectedText(), ip->text());
    EXPECT_EQ(m_prefs->m_strServerAddress, QStringLiteral("fax corp"));
    // The typed 7000 was valid, yet it is not stored either: one refused field holds back all of
    // them.
    EXPECT_EQ(m_prefs->m_nServerPort, 61188);

    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("fax.corp.example"));
    // Same dialog, second try: the port typed before the refusal is still in its field and is
    // stored now.
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_prefs->m_strServerAddress, QStringLiteral("fax.corp.example"));
    EXPECT_EQ(m_prefs->m_nServerPort, 7000);
}

TEST_F(DialogsTest, ServerSettingsRefusePortZeroAndKeepTheHighestPort)
{
    CDlgConfig dialog;
    dialog.show();
    auto* ip = Item<QLineEdit>(&dialog, 1210);
    auto* tcp = Item<QSpinBox>(&dialog, 1212);
    auto* udp = Item<QSpinBox>(&dialog, 2211);
    tcp->selectAll();
    // The field accepts 0 while typing; the refusal comes only with OK.
    QTest::keyClicks(tcp, QStringLiteral("0"));
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes[0], QStringLiteral("提示|Enter an integer between 1 and 65535.|30"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_prefs->m_nServerPort, 61188);

    // A number above the range cannot even be typed.
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("65536"));
    // Only the upper bound is checked, not which digits the field kept.
    EXPECT_LE(tcp->value(), 65535);
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("65535"));
    udp->selectAll();
    QTest::keyClicks(udp, QStringLiteral("6000"));
    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("10.0.0.1"));
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_prefs->m_nServerPort, 65535);
    EXPECT_EQ(m_prefs->m_nUpdatePort, 6000);
    EXPECT_EQ(m_prefs->m_strServerAddress, QStringLiteral("10.0.0.1"));
}

TEST_F(DialogsTest, ServerSettingsCancelStoresNothing)
{
    CDlgConfig dialog;
    dialog.show();
    Item<QSpinBox>(&dialog, 1212)->setValue(100);
    QTest::mouseClick(Item<QPushButton>(&dialog, IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Rejected equals the initial result 0, so this unchanged port is the stronger check.
    EXPECT_EQ(m_prefs->m_nServerPort, 61188);
}

TEST_F(DialogsTest, CloseModePreselectionAndStoredAnswer)
{
    struct Case {
        int mode;
        int preselected;
        const char* click;   // radio to click first, or nullptr
        bool ok;
        int stored;
    };
    // RadioValue counts from 0, and the stored mode is not that index: button 1231 is index 0 and
    // stores 2, button 1232 is index 1 and stores 1. Mode 0 also preselects index 0, so a plain OK
    // turns it into 2, while Cancel leaves 0. Mode 7 matches no button: the index is -1 and OK
    // keeps 7.
    const Case cases[] = {
        {0, 0, nullptr, true, 2},   {0, 0, nullptr, false, 0}, {2, 0, "1232", true, 1},
        {1, 1, nullptr, true, 1},   {1, 1, "1231", true, 2},   {7, -1, nullptr, true, 7},
    };
    for (const Case& c : cases) {
        // Set before the dialog is constructed, as the preselection is read before any click.
        m_prefs->m_nCloseMode = c.mode;
        CDlgCloseMode dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关闭提示"));
        EXPECT_EQ(dialog.RadioValue(), c.preselected) << c.mode;
        if (c.mode == 0 && c.ok) {
            EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgCloseMode")));
        }
        if (c.click) {
            // On the round indicator: the button is wider than its text.
            auto* radio = dialog.findChild<QRadioButton*>(QLatin1String(c.click));
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        }
        QTest::mouseClick(Item<QPushButton>(&dialog, c.ok ? IDOK : IDCANCEL), Qt::LeftButton);
        EXPECT_EQ(m_prefs->m_nCloseMode, c.stored) << c.mode;
    }
    // Never shown: the texts must be there once the constructor is done.
    CDlgCloseMode dialog;
    EXPECT_EQ(Item<QRadioButton>(&dialog, 1231)->text(), QStringLiteral("最小化到任务栏托盘区"));
    EXPECT_EQ(Item<QRadioButton>(&dialog, 1232)->text(), QStringLiteral("退出ToviFax"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
}

} // namespace
