/*
 * Checks the state, geometry and painting of the transparent buttons, and the text a tooltip takes
 * from a command id. The button tests use bare widgets first, then a CSkinDialog built from
 * kCloseMode for the painted pixels. The tooltip test puts its own text source into DialogBuilder
 * and takes it out again at the end.
 */
#include "CSkinDialog.h"
#include "CToviToolTipCtrl.h"
#include "CTransCheckBox.h"
#include "CTransparentButton.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The last field of a Custom entry is the function that makes its widget, so the id decides the
// class GetDlgItem returns. The casts below rely on this, above all the static_cast for 1234.
const DialogTemplate kCloseMode = {
    9002, 160, 70, 0, "MS Shell Dlg", 9,
    {
        {1231, DlgKind::Custom, 0, 10, 8, 140, 12, 0, "最小化到系统托盘", CTransparentButton<QRadioButton>::New},
        {1232, DlgKind::Custom, 0, 10, 24, 140, 12, 0, "退出程序", CTransparentButton<QRadioButton>::New},
        {1233, DlgKind::Custom, 0, 10, 40, 140, 12, 0, "不再提示", CTransparentButton<QCheckBox>::New},
        {1234, DlgKind::Custom, 0, 10, 54, 140, 12, 0, "保存密码", CTransCheckBox::New},
    }};

TEST(CTransCheckBoxTest, OnlyOneChecksAndTheOwnerToggles)
{
    CTransCheckBox box;
    box.SetCheck(1);
    EXPECT_EQ(box.GetCheck(), 1);
    // The box is checked at this point, so the 0 below shows that 2 clears the state and is not
    // simply ignored.
    box.SetCheck(2);
    EXPECT_EQ(box.GetCheck(), 0);
    // A click does not toggle by itself; the owner does it in its handler.
    box.setText(QStringLiteral("保存密码"));
    box.resize(120, 20);
    int clicks = 0;
    QObject::connect(&box, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.GetCheck(), 0);
    // Without a parent the text is drawn in 12-point 宋体.
    EXPECT_EQ(box.PaintFont().family(), QStringLiteral("宋体"));
    EXPECT_EQ(box.PaintFont().pointSize(), 12);
}

TEST(CTransparentButtonTest, BoxGeometryAndDialogPicture)
{
    CTransparentButton<QRadioButton> radio;
    EXPECT_EQ(radio.BoxRect(), QRect(0, 3, 17, 14));
    // The box covers columns 0 to 16, which leaves a gap of 2 pixels before the text.
    EXPECT_EQ(radio.TextLeft(), 19);

    CSkinDialog dialog(kCloseMode);
    auto* minimise = qobject_cast<QRadioButton*>(dialog.GetDlgItem(1231));
    auto* quit = qobject_cast<QRadioButton*>(dialog.GetDlgItem(1232));
    ASSERT_TRUE(minimise && quit);
    EXPECT_EQ(minimise->text(), QStringLiteral("最小化到系统托盘"));   // custom kinds take their text too
    dialog.AddTransparentCtrl(1231);
    dialog.AddTransparentCtrl(1232);
    quit->setChecked(true);
    static_cast<CTransCheckBox*>(dialog.GetDlgItem(1234))->SetCheck(1);
    dialog.show();
    QTest::qWait(10);
    // The unchecked radio button shows its empty round frame over the gradient; the checked one
    // its dot.
    const QImage shot = dialog.grab().toImage();
    // Offset (8, 9) is the middle of the box measured above, columns 0 to 16 and rows 3 to 16,
    // where the checked button has its black dot.
    EXPECT_EQ(shot.pixel(quit->pos() + QPoint(8, 9)), qRgb(0, 0, 0));
    const QPoint emptyCentre = minimise->pos() + QPoint(8, 9);
    EXPECT_NE(shot.pixel(emptyCentre), qRgb(0, 0, 0));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CTransparentButton")));
}

TEST(CToviToolTipCtrlTest, DescriptionIsTheCommandsShortTip)
{
    DialogBuilder::SetTextSource([](unsigned id) {
        switch (id) {
        case 32771: return QStringLiteral("接收服务器上的新传真\n收发传真");
        case 32772: return QStringLiteral("打印(&P)");
        case 32773: return QStringLiteral("状态\n");
        default: return QString();
        }
    });
    CToviToolTipCtrl tip;
    tip.SetHotItem(32771);
    // The argument is not used: the description is the part after the line break in the hot item's
    // text.
    tip.SetDescription(QStringLiteral("ignored"));
    EXPECT_EQ(tip.GetDescription(), QStringLiteral("收发传真"));
    EXPECT_EQ(tip.GetIconSize(), QSize(16, 16));
    // This text has no line break, so all of it becomes the description, with the "&" removed.
    tip.SetHotItem(32772);
    tip.SetDescription(QString());
    EXPECT_EQ(tip.GetDescription(), QStringLiteral("打印(P)"));
    tip.SetHotItem(32773);   // empty short tip: unchanged
    tip.SetDescription(QString());
    EXPECT_EQ(tip.GetDescription(), QStringLiteral("打印(P)"));
    for (int none : {0, -1}) {   // separators: no icon, description kept
        tip.SetHotItem(none);
        tip.SetDescription(QString());
        EXPECT_EQ(tip.GetIconSize(), QSize(0, 0));
        EXPECT_EQ(tip.GetDescription(), QStringLiteral("打印(P)"));
    }
    tip.ShowTip(QPoint(10, 10), 32771);
    QTest::qWait(10);
    EXPECT_TRUE(SaveScreen(&tip, QStringLiteral("CToviToolTipCtrl")));
    // The source is set on DialogBuilder as a whole; left in place, it would answer later tests in
    // the same process.
    DialogBuilder::SetTextSource(nullptr);
}

} // namespace
