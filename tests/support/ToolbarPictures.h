#pragma once
// Checks that every button of a toolbar shows a picture of the toolbar's button size: not a
// null icon and not an empty (fully transparent) place of its strip.
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

inline bool HasVisiblePixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return true;
    return false;
}

inline void ExpectPicture(const QIcon& icon, const QSize& size, const QString& what)
{
    ASSERT_FALSE(icon.isNull()) << what.toStdString();
    EXPECT_TRUE(icon.availableSizes().contains(size)) << what.toStdString();
    EXPECT_TRUE(HasVisiblePixels(icon.pixmap(size).toImage())) << what.toStdString();
}

// Buttons are the toolbar's own actions (not separators, not boxes in their place) and the tool
// buttons put on it as widgets; returns how many were checked.
inline int ExpectToolbarPictures(const QToolBar* bar)
{
    int checked = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* widget = bar->widgetForAction(action);
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            if (button->defaultAction() != action) {
                // A tool button added as a widget carries its own picture.
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << button->objectName().toStdString();
                EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
                ExpectPicture(button->icon(), bar->iconSize(), button->objectName());
                ++checked;
                continue;
            }
        } else if (widget) {
            continue;
        }
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
        ExpectPicture(action->icon(), bar->iconSize(), action->objectName());
        ++checked;
    }
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly) << bar->objectName().toStdString();
    return checked;
}
