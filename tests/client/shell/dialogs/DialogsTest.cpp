#include "AppMessageBox.h"
#include "CDlgCloseMode.h"
#include "CDlgConfig.h"
#include "CIPAddressCtrl.h"
#include "CPreferences.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "UiString.h"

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
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            m_boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return IDOK;
        });
        m_prefs = GetPreferences();
        m_boxes.clear();
    }
    void TearDown() override
    {
        DeletePreferences();
        MsgBox::setHandler(nullptr);
    }

    CPreferences* m_prefs = nullptr;
    QStringList m_boxes;
};

template <typename T>
T* Item(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

TEST_F(DialogsTest, IpAddressTexts)
{
    struct Case {
        const char* text;
        std::array<int, 4> fields;
        const char* formatted;
    };
    const Case cases[] = {
        {"192.168.1.20", {192, 168, 1, 20}, "192.168.1.20"},
        {"10.0.0", {10, 0, 0, 0}, "10.0.0.0"},
        {"host.example.com", {0, 0, 0, 0}, "0.0.0.0"},
        {"300.1.2.3", {44, 1, 2, 3}, "44.1.2.3"},
        {" 7 .8x.9.10.11", {7, 8, 9, 10}, "7.8.9.10"},
        {"", {0, 0, 0, 0}, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitIpAddress(QString::fromUtf8(c.text)), c.fields) << c.text;
        EXPECT_EQ(FormatIpAddress(SplitIpAddress(QString::fromUtf8(c.text))), QLatin1String(c.formatted)) << c.text;
    }
}

TEST_F(DialogsTest, ServerSettingsShowTheValuesAndStoreThemUnchanged)
{
    m_prefs->m_strServerAddress = QStringLiteral("192.168.1.20");
    CDlgConfig dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(Item<QWidget>(&dialog, 1400)->property("title").toString(), QStringLiteral("服务器信息"));
    auto* ip = Item<CIPAddressCtrl>(&dialog, 1210);
    auto* tcp = Item<QSpinBox>(&dialog, 1212);
    auto* udp = Item<QSpinBox>(&dialog, 2211);
    ASSERT_TRUE(ip && tcp && udp);
    EXPECT_EQ(ip->GetAddress(), (std::array<int, 4>{192, 168, 1, 20}));
    EXPECT_EQ(tcp->value(), 61188);
    EXPECT_EQ(udp->value(), 61189);
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CDlgConfig")));
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_prefs->m_strServerAddress, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(m_prefs->m_nServerPort, 61188);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(DialogsTest, ServerSettingsRefusePortZeroAndKeepTheHighestPort)
{
    CDlgConfig dialog;
    dialog.show();
    auto* ip = Item<CIPAddressCtrl>(&dialog, 1210);
    auto* tcp = Item<QSpinBox>(&dialog, 1212);
    auto* udp = Item<QSpinBox>(&dialog, 2211);
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("0"));
    QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes[0], QStringLiteral("提示|Enter an integer between 1 and 65535.|30"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_prefs->m_nServerPort, 61188);

    // A number above the range cannot even be typed.
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("65536"));
    EXPECT_LE(tcp->value(), 65535);
    tcp->selectAll();
    QTest::keyClicks(tcp, QStringLiteral("65535"));
    udp->selectAll();
    QTest::keyClicks(udp, QStringLiteral("6000"));
    ip->Field(0)->selectAll();
    QTest::keyClicks(ip->Field(0), QStringLiteral("10"));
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
    const Case cases[] = {
        {0, 0, nullptr, true, 2},   {0, 0, nullptr, false, 0}, {2, 0, "1232", true, 1},
        {1, 1, nullptr, true, 1},   {1, 1, "1231", true, 2},   {7, -1, nullptr, true, 7},
    };
    for (const Case& c : cases) {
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
    CDlgCloseMode dialog;
    EXPECT_EQ(Item<QRadioButton>(&dialog, 1231)->text(), QStringLiteral("最小化到任务栏托盘区"));
    EXPECT_EQ(Item<QRadioButton>(&dialog, 1232)->text(), QStringLiteral("退出ToviFax"));
    EXPECT_EQ(Item<QPushButton>(&dialog, IDOK)->text(), QStringLiteral("确定"));
}

} // namespace
