#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonColorButton.h"
#include "CMainFrame.h"
#include "EditorAppTest.h"
#include "SaveScreen.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using CMainFrameRibbonTest = EditorAppTest;

// The width a text needs in the widget's font, mnemonic marks left out.
int TextWidth(const QWidget* widget, QString text)
{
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
    ASSERT_EQ(m_frame->width(), 1024);
    const QRect shown = draw->rect();

    int checked = 0;
    for (const QToolButton* button : draw->findChildren<QToolButton*>()) {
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
    EXPECT_GE(checked, 15 + 5 + 3 + 5); // tools, edit commands, styles and colours, panel names
    SaveScreen(m_frame, QStringLiteral("CMainFrame-ToviImageDraw"));
}

} // namespace
