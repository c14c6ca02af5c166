/*
 * Builds ribbons in code and checks how their elements are found, drawn, operated and shrunk. The
 * shared fixture fills two categories with buttons, a check box, a combo box, a gallery, a colour
 * button and two time fields, each known by a numeric ID. User actions on these elements come out
 * of one Command signal that carries the ID, and the owner enables or checks elements by the same
 * ID. A separate test narrows a ribbon step by step to follow the order in which its panels
 * reduce.
 */
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonColorButton.h"
#include "CMFCRibbonDateTime.h"
#include "CMFCRibbonGallery.h"
#include "CMFCRibbonPanel.h"
#include "CRibbonClock.h"
#include "SaveScreen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A strip of n square images of the given size, image i filled with colour (i * 40, 0, 0).
QPixmap Strip(int n, int size)
{
    QPixmap strip(n * size, size);
    QPainter painter(&strip);
    // The red value identifies the image: image 5 is filled with red 200, so one pixel of an icon
    // tells which index it came from.
    for (int i = 0; i < n; ++i)
        painter.fillRect(i * size, 0, size, size, QColor(i * 40, 0, 0));
    return strip;
}

class CMFCRibbonBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ribbon.SetApplicationButton(1132, Strip(1, 26), QStringLiteral("主菜单"), QSize(45, 45));
        home = ribbon.AddCategory(QStringLiteral("传真"), Strip(6, 16), Strip(6, 32));
        panel = home->AddPanel(QStringLiteral("传真"));
        panel->AddButton(1088, QStringLiteral("发送传真"), 5);
        panel->AddSeparator();
        // The third argument is the index into the small strip and the fourth the index into the
        // large one, so this button uses small image 4 and large image 2.
        panel->AddButton(1131, QStringLiteral("打印"), 4, 2);
        options = home->AddPanel(QStringLiteral("选项"));
        options->AddCheckBox(1116, QStringLiteral("定时发送时间:"));
        // The field object creates the edit without a parent, and the panel then takes it in like
        // its other elements.
        options->Add(sendTime.CreateEdit(nullptr));
        combo = options->AddComboBox(1302, 134, false);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        options->Add(clock.CreateEdit(nullptr));
        draw = ribbon.AddCategory(QStringLiteral("绘图"), Strip(2, 16), Strip(2, 32));
        auto* styles = draw->AddPanel(QStringLiteral("线风格"));
        gallery = new CMFCRibbonGallery(32802, QStringLiteral("线风格"), Strip(6, 48), 48, 5);
        styles->Add(gallery, true);
        color = new CMFCRibbonColorButton(32793, QStringLiteral("前景色"), Qt::black);
        color->EnableAutomaticButton(QStringLiteral("自动(&A)"), Qt::black);
        // These two colours become the boxes in the colour menu, in this order, which the click on
        // the second one relies on.
        color->AddColorsGroup(QStringLiteral("主题色"), {{Qt::white, QStringLiteral("White")}, {Qt::red, QStringLiteral("Red")}});
        color->EnableOtherButton(QStringLiteral("其他颜色(&M)"), QStringLiteral("其他颜色"));
        styles->Add(color, true);
        ribbon.resize(900, 110);
    }

    CMFCRibbonBar ribbon;
    CMFCRibbonCategory* home = nullptr;
    CMFCRibbonCategory* draw = nullptr;
    CMFCRibbonPanel* panel = nullptr;
    CMFCRibbonPanel* options = nullptr;
    QComboBox* combo = nullptr;
    CMFCRibbonGallery* gallery = nullptr;
    CMFCRibbonColorButton* color = nullptr;
    // Members are destroyed in reverse order, so this object and the clock go before the ribbon
    // that shows their edits.
    CMFCRibbonDateTime sendTime{1167, 150};
    CRibbonClock clock{1227, 120};
};

TEST_F(CMFCRibbonBarTest, ElementsAreFoundByIdInEveryCategory)
{
    EXPECT_EQ(ribbon.objectName(), QStringLiteral("59398"));
    EXPECT_EQ(ribbon.GetCategoryCount(), 2);
    EXPECT_EQ(ribbon.GetCategory(1), draw);
    // There are two categories, so 2 is one past the last index and gives null.
    EXPECT_EQ(ribbon.GetCategory(2), nullptr);
    EXPECT_EQ(home->GetPanelCount(), 2);
    EXPECT_EQ(home->GetPanel(1)->GetName(), QStringLiteral("选项"));
    // The list covers the application button, both time fields and the elements of the second
    // category, which is not the active one at this point.
    for (int nID : {1132, 1088, 1131, 1116, 1167, 1302, 1227, 32802, 32793})
        EXPECT_NE(ribbon.FindByID(nID), nullptr) << nID;
    // No element was added with this ID, so the search gives null.
    EXPECT_EQ(ribbon.FindByID(1129), nullptr);
    EXPECT_EQ(ribbon.FindByID(32802), gallery);
    EXPECT_EQ(ribbon.GetActiveCategory(), home);
    ribbon.SetActiveCategory(draw);
    EXPECT_EQ(ribbon.GetActiveCategory(), draw);
}

TEST_F(CMFCRibbonBarTest, ButtonsTakeTheirImagesFromTheStripsByIndex)
{
    EXPECT_EQ(home->GetSmallImage(5).toImage().pixelColor(3, 3), QColor(200, 0, 0));
    EXPECT_EQ(home->GetLargeImage(2).toImage().pixelColor(30, 30), QColor(80, 0, 0));
    // The strip has six images, 0 to 5. An index past the end or below zero gives a null pixmap.
    EXPECT_TRUE(home->GetSmallImage(6).isNull());
    EXPECT_TRUE(home->GetLargeImage(-1).isNull());
    auto* print = qobject_cast<QToolButton*>(ribbon.FindByID(1131));
    ASSERT_NE(print, nullptr);
    // Red 160 is 4 * 40 from the small strip, and red 80 below is 2 * 40 from the large one: the
    // size asked for decides which strip is seen.
    EXPECT_EQ(print->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(160, 0, 0));
    EXPECT_EQ(print->icon().pixmap(32, 32).toImage().pixelColor(8, 8), QColor(80, 0, 0));
}

TEST_F(CMFCRibbonBarTest, EveryUserActionReportsItsIdOnce)
{
    ribbon.show();
    QSignalSpy spy(&ribbon, &CMFCRibbonBar::Command);
    QTest::mouseClick(ribbon.FindByID(1088), Qt::LeftButton);
    QTest::mouseClick(ribbon.FindByID(1116), Qt::LeftButton);
    // QComboBox emits activated for a choice made by the user and not for one set in code, so the
    // signal is raised directly here.
    emit combo->activated(1);
    // The buttons in the gallery's menu carry their index as object name, so "3" is the fourth
    // style.
    gallery->menu()->findChild<QToolButton*>(QStringLiteral("3"))->click();
    QAction* close = ribbon.AddApplicationMenuItem(57602, QStringLiteral("关闭(&C)"));
    close->trigger();
    // Five actions must give exactly five signals; a command reported twice would already fail
    // here, before the IDs are compared.
    ASSERT_EQ(spy.size(), 5);
    const QList<int> ids{spy[0][0].toInt(), spy[1][0].toInt(), spy[2][0].toInt(), spy[3][0].toInt(), spy[4][0].toInt()};
    EXPECT_EQ(ids, (QList<int>{1088, 1116, 1302, 32802, 57602}));
    EXPECT_EQ(gallery->GetSelectedItem(), 3);
    EXPECT_EQ(gallery->GetCount(), 6);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(ribbon.FindByID(1116))->isChecked());

    QSignalSpy chosen(color, &CMFCRibbonColorButton::ColorChosen);
    // Only the two colours of the group are found as tool buttons. boxes[0] is white and boxes[1]
    // is red.
    const auto boxes = color->menu()->findChildren<QToolButton*>();
    ASSERT_EQ(boxes.size(), 2);
    boxes[1]->click();
    EXPECT_EQ(color->GetColor(), QColor(Qt::red));
    EXPECT_EQ(chosen.size(), 1);
    // Choosing a colour emits ColorChosen and also the ribbon's Command, which makes this the
    // sixth.
    ASSERT_EQ(spy.size(), 6);
    EXPECT_EQ(spy[5][0].toInt(), 32793);
    EXPECT_EQ(boxes[0]->toolTip(), QStringLiteral("White"));
}

TEST_F(CMFCRibbonBarTest, OwnerEnablesAndChecksById)
{
    EXPECT_TRUE(ribbon.SetElementEnabled(1088, false));
    EXPECT_FALSE(ribbon.FindByID(1088)->isEnabled());
    EXPECT_TRUE(ribbon.SetElementChecked(1116, true));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(ribbon.FindByID(1116))->isChecked());
    EXPECT_FALSE(ribbon.SetElementChecked(1088, true));   // a plain button is no check box
    // No element has this ID, so nothing is changed and the answer is false.
    EXPECT_FALSE(ribbon.SetElementEnabled(4242, true));
    // A disabled button reports nothing when clicked.
    ribbon.show();
    QSignalSpy spy(&ribbon, &CMFCRibbonBar::Command);
    QTest::mouseClick(ribbon.FindByID(1088), Qt::LeftButton);
    EXPECT_EQ(spy.size(), 0);
    EXPECT_TRUE(SaveScreen(&ribbon, QStringLiteral("CMFCRibbonBar")));
}

// Three panels of large buttons, narrowed a pixel at a time from their full width to the least.
TEST(CMFCRibbonReduceTest, PanelsTurnSmallRightmostFirstAndIconsOnlyWhenSmallDoesNotFit)
{
    CMFCRibbonBar ribbon;
    CMFCRibbonCategory* category = ribbon.AddCategory(QStringLiteral("绘图"), Strip(8, 16), Strip(8, 32));
    const struct {
        const char* name;
        std::vector<const char*> labels;
    } panels[] = {{"编辑", {"撤销", "重做"}},
                  {"画图栏", {"矩形选择", "圆形选择", "填充正方形"}},
                  {"颜色属性", {"前景色", "背景色", "交换颜色"}}};
    int nID = 100;
    for (const auto& panel : panels) {
        CMFCRibbonPanel* added = category->AddPanel(QString::fromUtf8(panel.name));
        for (const char* label : panel.labels) {
            // IDs run from 100 to 107, so 102 is the first button of the middle panel. The
            // remainder by 8 keeps the image index within the eight images: 102 gives 6 and 104
            // gives 0.
            added->AddButton(nID, QString::fromUtf8(label), nID % 8);
            ++nID;
        }
    }
    ribbon.show();
    // The preferred width has room for large buttons in every panel, and the minimum width is that
    // of the most reduced state.
    const int nFull = ribbon.sizeHint().width();
    const int nLeast = ribbon.minimumSizeHint().width();
    ASSERT_LT(nLeast, nFull);
    using Level = CMFCRibbonPanel::Level;
    const auto levels = [category] {
        std::vector<Level> now;
        for (int i = 0; i < category->GetPanelCount(); ++i)
            now.push_back(category->GetPanel(i)->GetLevel());
        return now;
    };
    std::vector<Level> before(3, CMFCRibbonPanel::LEVEL_LARGE);
    std::vector<std::vector<Level>> seen;
    // A step of one pixel keeps the loop from jumping over a state that holds only for a narrow
    // range of widths.
    for (int nWidth = nFull; nWidth >= nLeast; --nWidth) {
        SCOPED_TRACE(nWidth);
        ribbon.resize(nWidth, ribbon.height());
        // The resize has to be worked through before the levels are read, or they could still be
        // those of the previous width.
        QApplication::processEvents();
        const std::vector<Level> now = levels();
        // Only changes are recorded, so seen ends up as the list of distinct states in the order
        // they appeared.
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
        // The comparison needs the enum values to rise from large through small to icons.
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_GE(now[i], before[i]) << i; // narrower never brings a panel back up
        before = now;
        // No text is cut and no panel runs past the category's right edge.
        for (const QToolButton* button : category->findChildren<QToolButton*>()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_LE(button->mapTo(category, QPoint(button->width(), 0)).x(), category->width());
        }
    }
    const Level L = CMFCRibbonPanel::LEVEL_LARGE, S = CMFCRibbonPanel::LEVEL_SMALL, I = CMFCRibbonPanel::LEVEL_ICONS;
    // Read by row: panels turn small from the right, and only when all three are small does the
    // rightmost lose its text. Two reductions for each of three panels give six changes and seven
    // states.
    const std::vector<std::vector<Level>> expected{{L, L, L}, {L, L, S}, {L, S, S}, {S, S, S},
                                                   {S, S, I}, {S, I, I}, {I, I, I}};
    EXPECT_EQ(seen, expected);
    // Reduced to pictures, each button still names its command.
    EXPECT_EQ(ribbon.FindByID(102)->toolTip(), QString::fromUtf8("矩形选择"));
    EXPECT_EQ(qobject_cast<QToolButton*>(ribbon.FindByID(102))->toolButtonStyle(), Qt::ToolButtonIconOnly);
    SaveScreen(&ribbon, QStringLiteral("CMFCRibbonBar-icons"));
    // Going back to full width in one step must undo every reduction, without passing through the
    // states in between.
    ribbon.resize(nFull, ribbon.height());
    QApplication::processEvents();
    EXPECT_EQ(levels(), std::vector<Level>(3, L));
    EXPECT_EQ(qobject_cast<QToolButton*>(ribbon.FindByID(102))->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(qobject_cast<QToolButton*>(ribbon.FindByID(102))->iconSize(), QSize(32, 32));
}

} // namespace
