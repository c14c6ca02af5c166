#include "CSkinDialog.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A dialog with every kind of control the skin treats differently, placed in pixels by the test.
const DialogTemplate kSample = {
    9001, 150, 100, 0, "MS Shell Dlg", 9,
    {
        {1001, DlgKind::CheckBox, 0, 0, 0, 0, 0, 0, "保存密码"},
        {1002, DlgKind::RadioButton, 0, 0, 0, 0, 0, DlgStyle::Group, "按日期"},
        {1003, DlgKind::GroupBox, 0, 0, 0, 0, 0, 0, "选项"},
        {1004, DlgKind::Static, 0, 0, 0, 0, 0, 0, "传真号码:"},
        {1005, DlgKind::Edit, 0, 0, 0, 0, 0, 0, ""},
        {1006, DlgKind::ListBox, 0, 0, 0, 0, 0, 0, nullptr},
        {1007, DlgKind::Edit, 0, 0, 0, 0, 0, DlgStyle::ReadOnly, ""},
    }};

class SkinDialog : public CSkinDialog {
public:
    SkinDialog() : CSkinDialog(kSample) {}
    using CSkinDialog::m_bmpBackground;
};

bool Near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

void Place(QWidget* dialog, int id, QRect r) { DialogBuilder::Item(dialog, id)->setGeometry(r); }

TEST(CSkinDialogTest, BackgroundBitmapIsTheGradient)
{
    SkinDialog dialog;
    dialog.show();
    ASSERT_FALSE(dialog.m_bmpBackground.isNull());
    const QImage gradient = dialog.m_bmpBackground.toImage();
    ASSERT_EQ(gradient.size(), QSize(5, 150));
    EXPECT_EQ(gradient.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(gradient.pixel(2, 80), qRgb(189, 209, 236));
    EXPECT_EQ(gradient.pixel(4, 149), qRgb(252, 253, 254));
    for (int y = 0; y < 150; ++y)
        for (int x = 1; x < 5; ++x)
            ASSERT_EQ(gradient.pixel(x, y), gradient.pixel(0, y)) << "row " << y;
    // Evenly darker to row 80, evenly lighter after it.
    EXPECT_LT(qBlue(gradient.pixel(0, 40)), 255);
    EXPECT_GT(qBlue(gradient.pixel(0, 40)), 236);
    EXPECT_GT(qRed(gradient.pixel(0, 120)), 189);
}

TEST(CSkinDialogTest, GradientStretchesOverAnySizeAndShowsBehindStaticsAndButtons)
{
    for (const QSize size : {QSize(600, 40), QSize(200, 600)}) {
        SkinDialog dialog;
        dialog.AddTransparentCtrl(1007);
        dialog.AddTransparentCtrl(1007);   // twice is harmless
        dialog.resize(size);
        const bool wide = size.width() > size.height();
        // Wide: the controls side by side; tall: stacked.
        const QRect places[] = {
            wide ? QRect(5, 5, 80, 20) : QRect(10, 10, 170, 24),
            wide ? QRect(90, 5, 80, 20) : QRect(10, 50, 170, 24),
            wide ? QRect(175, 0, 100, 38) : QRect(10, 90, 170, 80),
            wide ? QRect(280, 5, 80, 20) : QRect(10, 190, 170, 24),
            wide ? QRect(365, 5, 70, 24) : QRect(10, 230, 170, 24),
            wide ? QRect(440, 2, 70, 34) : QRect(10, 270, 170, 150),
            wide ? QRect(515, 5, 80, 24) : QRect(10, 440, 170, 24),
        };
        for (int i = 0; i < 7; ++i)
            Place(&dialog, 1001 + i, places[i]);
        qobject_cast<QListWidget*>(dialog.GetDlgItem(1006))->addItems({QStringLiteral("张三"), QStringLiteral("李四")});
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(1005))->setText(QStringLiteral("010"));
        dialog.show();
        QTest::qWait(10);
        const QImage shot = dialog.grab().toImage();
        // The dialog's right edge is clear of controls: what the gradient shows in each row.
        auto expected = [&](int y) { return shot.pixel(shot.width() - 2, y); };
        // The full gradient top to bottom, whatever the size.
        EXPECT_TRUE(Near(shot.pixel(shot.width() - 2, 0), qRgb(255, 255, 255), 4));
        EXPECT_TRUE(Near(shot.pixel(shot.width() - 2, shot.height() * 80 / 150), qRgb(189, 209, 236), 4));
        EXPECT_TRUE(Near(shot.pixel(shot.width() - 2, shot.height() - 1), qRgb(252, 253, 254), 4));
        // Inside the group box, right of the static's text, right of the check box's label: the
        // gradient; inside the edit and the list: white; the listed read-only edit: the gradient.
        for (int id : {1001, 1003, 1004, 1007}) {
            const QRect r = dialog.GetDlgItem(id)->geometry();
            const QPoint p(r.right() - 3, r.center().y());
            // The style shades the inside of a group box faintly.
            EXPECT_TRUE(Near(shot.pixel(p), expected(p.y()), id == 1003 ? 8 : 0)) << "control " << id << " at " << size.width();
        }
        for (int id : {1005, 1006}) {
            const QRect r = dialog.GetDlgItem(id)->geometry();
            EXPECT_EQ(shot.pixel(r.right() - 4, r.bottom() - 4), qRgb(255, 255, 255)) << "control " << id;
        }
        EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CSkinDialog-%1x%2").arg(size.width()).arg(size.height())));
    }
}

TEST(CSkinDialogTest, LayoutOperations)
{
    SkinDialog dialog;
    Place(&dialog, 1006, QRect(20, 30, 100, 50));
    dialog.SetCtrlBottom(100, 1006);
    EXPECT_EQ(dialog.GetDlgItem(1006)->geometry(), QRect(20, 30, 100, 60));
    dialog.SetCtrlRight(300, 1006);
    EXPECT_EQ(dialog.GetDlgItem(1006)->geometry(), QRect(20, 30, 270, 60));
    dialog.MoveCtrlTop(77, 1006);
    EXPECT_EQ(dialog.GetDlgItem(1006)->geometry(), QRect(20, 77, 270, 60));
    // Unknown ids do nothing.
    dialog.MoveCtrlTop(5, 4242);
    dialog.SetCtrlBottom(5, 4242);
    dialog.SetCtrlRight(5, 4242);
    EXPECT_EQ(dialog.GetDlgItem(1006)->geometry(), QRect(20, 77, 270, 60));
}

TEST(CSkinDialogTest, TransparentList)
{
    SkinDialog dialog;
    EXPECT_FALSE(dialog.IsTransparentCtrl(1231));
    dialog.AddTransparentCtrl(1231);
    dialog.AddTransparentCtrl(1232);
    dialog.AddTransparentCtrl(1231);
    EXPECT_TRUE(dialog.IsTransparentCtrl(1231));
    EXPECT_TRUE(dialog.IsTransparentCtrl(1232));
    EXPECT_FALSE(dialog.IsTransparentCtrl(1233));
}

} // namespace
