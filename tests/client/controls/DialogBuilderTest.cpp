/*
 * Builds dialogs from templates and checks the widgets that come out. A template gives sizes in
 * dialog units, which are mapped to pixels through the dialog's font, and texts either as literals
 * or as ids resolved by a text source. Widgets are then found by their control id with
 * DialogBuilder::Item. Separate tests cover the program's own control classes and the unit mapping
 * itself.
 */
#include "CEditEx.h"
#include "CListCtrlCell.h"
#include "CSortListCtrl.h"
#include "CTreeCtrlEx.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include <QButtonGroup>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Custom entries name a function like this one, which makes the widget as a child of the given
// parent.
QWidget* MakeSlider(QWidget* parent) { return new QSlider(Qt::Horizontal, parent); }

// The title and two controls use text ids (1647, 2001, 2002); the others have 0 there and bring a
// literal or no text. DlgStyle::Group opens a new radio group that lasts until the next one, so
// 1051 and 1052 belong together and 1053 stands alone.
const DialogTemplate kTemplate = {
    100, 200, 120, 1647, "MS Shell Dlg", 8,
    {
        {IDC_STATIC, DlgKind::Static, 2001, 7, 7, 60, 8},
        {1050, DlgKind::Edit, 0, 70, 5, 120, 14, DlgStyle::Password},
        {1051, DlgKind::RadioButton, 0, 7, 25, 60, 10, DlgStyle::Group, "一"},
        {1052, DlgKind::RadioButton, 0, 7, 37, 60, 10, 0, "二"},
        {1053, DlgKind::RadioButton, 0, 7, 49, 60, 10, DlgStyle::Group, "三"},
        {1054, DlgKind::Custom, 0, 7, 65, 100, 15, DlgStyle::Disabled, nullptr, MakeSlider},
        {1055, DlgKind::Edit, 0, 7, 85, 100, 14, DlgStyle::Hidden},
        {1, DlgKind::DefPushButton, 2002, 90, 100, 50, 14},
        {2, DlgKind::PushButton, 0, 145, 100, 50, 14, 0, "取消"},
    }};

TEST(DialogBuilderTest, BuildsEveryControlWithItsIdTextAndPlace)
{
    // Must be set before Build, which asks it for the title and the numbered texts.
    DialogBuilder::SetTextSource([](unsigned id) {
        switch (id) {
        case 1647: return QStringLiteral("传真客户端");
        case 2001: return QStringLiteral("密码:");
        case 2002: return QStringLiteral("确定");
        default: return QString();
        }
    });
    QDialog dialog;
    DialogBuilder::Build(&dialog, kTemplate);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("传真客户端"));
    // The expected size goes through the same mapping with the dialog's own font, so the test does
    // not depend on the fonts installed.
    EXPECT_EQ(dialog.size(), DialogBuilder::MapDialogRect(dialog.font(), QRect(0, 0, 200, 120)).size());

    auto* password = qobject_cast<QLineEdit*>(DialogBuilder::Item(&dialog, 1050));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->geometry(), DialogBuilder::MapDialogRect(dialog.font(), QRect(70, 5, 120, 14)));

    // Unnumbered labels carry no id; their text comes from the string source.
    const auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->objectName().isEmpty());
    EXPECT_EQ(labels[0]->text(), QStringLiteral("密码:"));

    auto* one = qobject_cast<QRadioButton*>(DialogBuilder::Item(&dialog, 1051));
    auto* two = qobject_cast<QRadioButton*>(DialogBuilder::Item(&dialog, 1052));
    auto* three = qobject_cast<QRadioButton*>(DialogBuilder::Item(&dialog, 1053));
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(one->group(), two->group());
    EXPECT_NE(one->group(), three->group());
    // Checking 1053 leaves 1051 on because they are in different groups; checking 1052 turns 1051
    // off because they share one.
    one->setChecked(true);
    three->setChecked(true);
    EXPECT_TRUE(one->isChecked());   // separate groups do not exclude each other
    two->setChecked(true);
    EXPECT_FALSE(one->isChecked());

    auto* slider = qobject_cast<QSlider*>(DialogBuilder::Item(&dialog, 1054));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->isEnabled());
    // isHidden rather than isVisible: the dialog has not been shown yet, so no child would be
    // visible at this point.
    EXPECT_TRUE(DialogBuilder::Item(&dialog, 1055)->isHidden());
    auto* ok = qobject_cast<QPushButton*>(DialogBuilder::Item(&dialog, 1));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(DialogBuilder::Item(&dialog, 9999), nullptr);
    dialog.show();
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("DialogBuilder")));
    // The source is shared by all dialogs, so it is taken away again before other tests build
    // theirs.
    DialogBuilder::SetTextSource(nullptr);
}

TEST(DialogBuilderTest, TheProgramsOwnControlsFromATemplate)
{
    // The New function of each class serves as the factory, and the casts below show that the real
    // class was made.
    const DialogTemplate own = {
        101, 200, 150, 0, "MS Shell Dlg", 9,
        {
            {1288, DlgKind::Custom, 0, 5, 5, 190, 40, 0, nullptr, CSortListCtrl::New},
            {1289, DlgKind::Custom, 0, 5, 50, 190, 40, 0, nullptr, CListCtrlCell::New},
            {1290, DlgKind::Custom, 0, 5, 95, 90, 50, 0, nullptr, CTreeCtrlEx::New},
            {1291, DlgKind::Custom, 0, 100, 95, 95, 14, 0, "U1&U2", CEditEx::New},
        }};
    QDialog dialog;
    DialogBuilder::Build(&dialog, own);
    EXPECT_NE(qobject_cast<CSortListCtrl*>(DialogBuilder::Item(&dialog, 1288)), nullptr);
    EXPECT_NE(qobject_cast<CListCtrlCell*>(DialogBuilder::Item(&dialog, 1289)), nullptr);
    EXPECT_NE(qobject_cast<CTreeCtrlEx*>(DialogBuilder::Item(&dialog, 1290)), nullptr);
    auto* edit = qobject_cast<CEditEx*>(DialogBuilder::Item(&dialog, 1291));
    ASSERT_NE(edit, nullptr);
    // An ampersand in an edit's text is kept as typed and not taken as a shortcut mark.
    EXPECT_EQ(edit->text(), QStringLiteral("U1&U2"));
}

TEST(DialogBuilderTest, DialogUnitsFollowTheFont)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded to the nearest pixel: an advance of 338 gives
    // 13 for a pair, and (13 + 1) / 2 = 7 for one letter.
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    // Four horizontal units make one average letter width and eight vertical units one font
    // height, so (4, 8, 8, 16) becomes one of each for the position and two of each for the size.
    EXPECT_EQ(DialogBuilder::MapDialogRect(font, QRect(4, 8, 8, 16)),
              QRect(averageWidth, metrics.height(), 2 * averageWidth, 2 * metrics.height()));
    EXPECT_EQ(DialogBuilder::MapDialogRect(font, QRect(0, 0, 0, 0)), QRect(0, 0, 0, 0));
}

} // namespace
