/*
 * Checks the main frame's ribbon: that the drawing tab shows its texts uncut in a window 1024
 * pixels wide, and that the two colour buttons offer the right seventy colours. kColours is the
 * expected palette; one test holds it against CMainFrame::ColorList() without a main frame,
 * another against the boxes in both buttons' menus. Both walk it by index, so the order of its
 * rows counts as much as their values.
 */
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonColorButton.h"
#include "CMainFrame.h"
#include "EditorAppTest.h"
#include "SaveScreen.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using CMainFrameRibbonTest = EditorAppTest;

// The width a text needs in the widget's font, mnemonic marks left out.
int TextWidth(const QWidget* widget, QString text)
{
    // A doubled ampersand stands for one that is shown, so it is parked as character 1 while the
    // single marks are removed, then put back: "A && &B" is measured as "A & B". Removing the
    // marks first would lose it and give too small a width.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return widget->fontMetrics().horizontalAdvance(text);
}

TEST_F(CMainFrameRibbonTest, EveryLabelOfTheDrawingTabShowsWholeAt1024Pixels)
{
    m_frame->resize(1024, 768);
    m_frame->show();
    CMFCRibbonBar* ribbon = m_frame->Ribbon();
    ASSERT_EQ(ribbon->GetCategoryCount(), 2);
    CMFCRibbonCategory* draw = ribbon->GetCategory(1);
    ASSERT_EQ(draw->GetName(), QString::fromUtf8("绘图"));
    ribbon->SetActiveCategory(draw);
    QApplication::processEvents();
    // Contents with a larger minimum width could push the window beyond the size asked for, and
    // the checks below would then pass at the wrong width.
    ASSERT_EQ(m_frame->width(), 1024);
    // This is in the tab's own coordinates, hence the mapTo calls below, which bring a widget's
    // corner into the same system however deeply it is nested.
    const QRect shown = draw->rect();

    int checked = 0;
    for (const QToolButton* button : draw->findChildren<QToolButton*>()) {
        // A picture-only button has no label to cut, so it is passed over. A ribbon that dropped
        // its labels would slip through here, which is why the tools are looked up by id after
        // these loops.
        if (!button->isVisible() || button->toolButtonStyle() == Qt::ToolButtonIconOnly || button->text().isEmpty())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        // A button's size hint is the room its picture and its whole text take: any narrower and
        // the text is cut short.
        EXPECT_GE(button->width(), TextWidth(button, button->text()));
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_TRUE(shown.contains(QRect(button->mapTo(draw, QPoint(0, 0)), button->size())));
        ++checked;
    }
    for (const QLabel* label : draw->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        // The contents rectangle leaves out the widget's frame and contents margins, where no text
        // is drawn.
        EXPECT_GE(label->contentsRect().width(), TextWidth(label, label->text()));
        EXPECT_TRUE(shown.contains(QRect(label->mapTo(draw, QPoint(0, 0)), label->size())));
        ++checked;
    }
    // The fifteen tools each keep their own label: none is squeezed down to its picture alone.
    for (int id = 32774; id <= 32788; ++id) {
        const auto* tool = qobject_cast<QToolButton*>(m_frame->Element(id));
        ASSERT_NE(tool, nullptr) << id;
        EXPECT_TRUE(tool->isVisible()) << id;
        EXPECT_NE(tool->toolButtonStyle(), Qt::ToolButtonIconOnly) << id;
    }
    // A floor of 28 keeps the loops above from passing because they found too little to check.
    EXPECT_GE(checked, 15 + 5 + 3 + 5); // tools, edit commands, styles and colours, panel names
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageDraw"));
}

// The colours of both colour buttons, in the order they are offered: ten theme colours, five rows
// of ten shades in the theme colours' columns, ten standard colours; RGB as 0xRRGGBB.
const struct {
    // Expected letter for letter, both as the name in the colour list and as the tooltip of the
    // box.
    const char* name;
    uint32_t rgb;
} kColours[] = {
    // The theme colours.
    {"White, Background 1", 0xFFFFFF},
    {"Black, Text 1", 0x000000},
    {"Tan, Background 2", 0xEEECE1},
    {"Dark Blue, Text 2", 0x1F497D},
    {"Blue, Accent 1", 0x4F81BD},
    {"Red, Accent 2", 0xC0504D},
    {"Olive Green, Accent 3", 0x9BBB59},
    {"Purple, Accent 4", 0x8064A2},
    {"Aqua, Accent 5", 0x4BACC6},
    {"Orange, Accent 6", 0xF59646},
    // Shades, row 1.
    {"White, Background 1, Darker 5%", 0xF2F2F2},
    {"Black, Text 1, Lighter 50%", 0x7F7F7F},
    {"Tan, Background 2, Darker 10%", 0xD6D4CA},
    {"Dark Blue, Text 2, Lighter 80%", 0xD2DAE5},
    {"Blue, Accent 1, Lighter 80%", 0xD9E4F0},
    {"Red, Accent 2, Lighter 80%", 0xF4DBDA},
    {"Olive Green, Accent 3, Lighter 80%", 0xEAF1DD},
    {"Purple, Accent 4, Lighter 80%", 0xE5DFEB},
    {"Aqua, Accent 5, Lighter 80%", 0xD8EDF2},
    {"Orange, Accent 6, Lighter 80%", 0xFFEADA},
    // Shades, row 2.
    {"White, Background 1, Darker 15%", 0xD7D7D7},
    {"Black, Text 1, Lighter 35%", 0x595959},
    {"Tan, Background 2, Darker 25%", 0xB1B0A7},
    {"Dark Blue, Text 2, Lighter 60%", 0xA1B4C9},
    {"Blue, Accent 1, Lighter 60%", 0xB3CAE2},
    {"Red, Accent 2, Lighter 60%", 0xE9B8B6},
    {"Olive Green, Accent 3, Lighter 60%", 0xD5E2BC},
    {"Purple, Accent 4, Lighter 60%", 0xCBBFD7},
    {"Aqua, Accent 5, Lighter 60%", 0xB0DCE7},
    {"Orange, Accent 6, Lighter 60%", 0xFFD4B5},
    // Shades, row 3.
    {"White, Background 1, Darker 25%", 0xBEBEBE},
    {"Black, Text 1, Lighter 25%", 0x414141},
    {"Tan, Background 2, Darker 35%", 0x767570},
    {"Dark Blue, Text 2, Lighter 40%", 0x738FAF},
    {"Blue, Accent 1, Lighter 40%", 0x8FB1D5},
    {"Red, Accent 2, Lighter 40%", 0xDE9593},
    {"Olive Green, Accent 3, Lighter 40%", 0xC0D59B},
    {"Purple, Accent 4, Lighter 40%", 0xB1A0C5},
    {"Aqua, Accent 5, Lighter 40%", 0x89CBDA},
    {"Orange, Accent 6, Lighter 40%", 0xFFBF91},
    // Shades, row 4.
    {"White, Background 1, Darker 35%", 0xA3A3A3},
    {"Black, Text 1, Lighter 15%", 0x2A2A2A},
    {"Tan, Background 2, Darker 50%", 0x3D3D3B},
    {"Dark Blue, Text 2, Darker 25%", 0x14395C},
    {"Blue, Accent 1, Darker 25%", 0x36608B},
    {"Red, Accent 2, Darker 25%", 0x953F3C},
    {"Olive Green, Accent 3, Darker 25%", 0x728B47},
    {"Purple, Accent 4, Darker 25%", 0x614C77},
    {"Aqua, Accent 5, Darker 25%", 0x298092},
    {"Orange, Accent 6, Darker 25%", 0xBE703B},
    // Shades, row 5.
    {"White, Background 1, Darker 50%", 0x7E7E7E},
    {"Black, Text 1, Lighter 5%", 0x141414},
    {"Tan, Background 2, Darker 90%", 0x1D1D1C},
    {"Dark Blue, Text 2, Darker 50%", 0x112840},
    {"Blue, Accent 1, Darker 50%", 0x26425E},
    {"Red, Accent 2, Darker 50%", 0x642C2B},
    {"Olive Green, Accent 3, Darker 50%", 0x4D5D31},
    {"Purple, Accent 4, Darker 50%", 0x433551},
    {"Aqua, Accent 5, Darker 50%", 0x1F5663},
    {"Orange, Accent 6, Darker 50%", 0x7E4D2A},
    // The standard colours.
    {"Dark Red", 0xC80F12},
    {"Red", 0xFF1418},
    {"Orange", 0xFFBF28},
    {"Yellow", 0xFFFF31},
    {"Light Green", 0x8ACF57},
    {"Green", 0x00AF54},
    {"Light Blue", 0x00AEEE},
    {"Blue", 0x006FBD},
    {"Black", 0x00245F},
    {"Purple", 0x72329D},
};

TEST(ColorListTest, ThemeShadesAndStandardColoursInTheirOrder)
{
    const auto& colors = CMainFrame::ColorList();
    // This has to stop the test on a difference: the loop runs to the length of kColours and would
    // index past the end of a shorter list.
    ASSERT_EQ(colors.size(), int(std::size(kColours)));
    for (size_t i = 0; i < std::size(kColours); ++i) {
        SCOPED_TRACE(i);
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(colors[int(i)].name, kColours[i].name);
        EXPECT_EQ(colors[int(i)].rgb, kColours[i].rgb);
    }
}

TEST_F(CMainFrameRibbonTest, BothColourButtonsOfferTheSeventyColoursInTheirGroups)
{
    for (int id : {CMainFrame::ID_FORE_COLOR, CMainFrame::ID_BACK_COLOR}) {
        SCOPED_TRACE(id);
        auto* button = qobject_cast<CMFCRibbonColorButton*>(m_frame->Element(id));
        ASSERT_NE(button, nullptr);
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr);
        QStringList titles;
        // findChildren follows the order of the object tree, so the titles here, and the buttons
        // and boxes below, must stand in that tree in the order expected.
        for (const QLabel* label : menu->findChildren<QLabel*>())
            titles.append(label->text());
        EXPECT_EQ(titles, (QStringList{QString::fromUtf8("主题色"), QString::fromUtf8("标准色")}));
        QStringList buttons;
        // Text and tooltip are joined by a bar so that one comparison covers both. text() keeps
        // the mnemonic mark, and a button without a tooltip ends in the bar.
        for (const QPushButton* other : menu->findChildren<QPushButton*>())
            buttons.append(other->text() + QLatin1Char('|') + other->toolTip());
        EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("自动(&A)|"), QString::fromUtf8("其他颜色(&M)|其他颜色")}));

        // The boxes in the order they are offered, ten to a row: the theme row, the fifty shades,
        // the standard row.
        const QList<QToolButton*> boxes = menu->findChildren<QToolButton*>();
        const QList<QGridLayout*> groups = menu->findChildren<QGridLayout*>();
        ASSERT_EQ(boxes.size(), int(std::size(kColours)));
        ASSERT_EQ(groups.size(), 3);
        // The index in kColours of each group's first colour.
        const int firsts[] = {0, 10, 60};
        for (int i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(i);
            // Index 35, "Red, Accent 2, Lighter 40%", falls in group 1 at row (35 - 10) / 10 = 2
            // and column 25 % 10 = 5, the same column as its theme colour at index 5.
            const int group = i < 10 ? 0 : i < 60 ? 1 : 2;
            const int index = groups[group]->indexOf(boxes[i]);
            // indexOf gives -1 for a box that is not in this group's grid, and then there is no
            // position to ask for.
            ASSERT_GE(index, 0);
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            groups[group]->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(row, (i - firsts[group]) / 10);
            EXPECT_EQ(column, (i - firsts[group]) % 10);
            EXPECT_EQ(boxes[i]->toolTip(), QString::fromLatin1(kColours[i].name));
            EXPECT_EQ(boxes[i]->iconSize(), QSize(17, 17));
            // Takes the middle pixel of the 17 by 17 picture, whose coordinates run from 0 to 16,
            // so that an outline along the edge would not decide the result.
            const QColor shown = boxes[i]->icon().pixmap(QSize(17, 17)).toImage().pixelColor(8, 8);
            // rgb() carries the alpha value in its top byte, which the table's colours do not
            // have.
            EXPECT_EQ(shown.rgb() & 0xFFFFFFu, kColours[i].rgb);
        }
    }
}

} // namespace
