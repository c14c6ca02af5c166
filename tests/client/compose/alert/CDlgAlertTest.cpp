#include "CDlgAlert.h"
#include "SaveScreen.h"
#include "TestPump.h"
#include "WidgetWnd.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window as the pop-up's owner: counts the 0x861 it is posted.
struct Owner {
    QWidget window;
    int restores = 0;
    Owner()
    {
        RegisterWidgetWnd(&window, [this](unsigned int msg, WParam, LParam) {
            restores += msg == CDlgAlert::WM_ALERT_CLICKED;
            return LResult(0);
        });
    }
};

TEST(DlgAlertTest, ShowsTheNewsAndSlidesInAtTheBottomRight)
{
    Owner owner;
    CDlgAlert alert(&owner.window);
    auto* title = qobject_cast<QLabel*>(alert.GetDlgItem(CDlgAlert::IDC_TITLE));
    auto* detail = qobject_cast<QLabel*>(alert.GetDlgItem(CDlgAlert::IDC_DETAIL));
    auto* picture = qobject_cast<QLabel*>(alert.GetDlgItem(CDlgAlert::IDC_PICTURE));
    ASSERT_TRUE(title && detail && picture);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_TRUE(detail->text().isEmpty());
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    EXPECT_EQ(picture->pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(alert.windowFlags() & Qt::FramelessWindowHint);

    alert.ShowAlert(QStringLiteral("旧的消息"));
    alert.ShowAlert(QStringLiteral("收到新传真: 01088886666"));
    EXPECT_EQ(alert.Text(), QStringLiteral("收到新传真: 01088886666")) << "the text shown is replaced";
    EXPECT_TRUE(alert.isVisible());
    // Once slid in, it sits at the bottom right of the work area, at 204/255.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(PumpUntil([&alert] { return alert.windowOpacity() > 0.79; }, 5000));
    EXPECT_NEAR(alert.windowOpacity(), 204 / 255.0, 0.01);
    EXPECT_NEAR(alert.frameGeometry().right(), work.right() - 2, 1);
    EXPECT_NEAR(alert.frameGeometry().bottom(), work.bottom() - 2, 1);
    SaveScreen(&alert, QStringLiteral("CDlgAlert"));
    alert.HideAlert();
}

// A long text (a refusal with its file and reason) makes the pop-up taller, every line of it
// shown, still at the bottom right; a short one after it takes it back to its own size.
TEST(DlgAlertTest, ALongTextShowsWholeAndTheNextShortOneShrinksItBack)
{
    Owner owner;
    CDlgAlert alert(&owner.window);
    auto* text = qobject_cast<QLabel*>(alert.GetDlgItem(CDlgAlert::IDC_TEXT));
    ASSERT_TRUE(text);
    const QSize own = alert.size();
    const int ownText = text->height();
    const QString longText = QStringLiteral(
        "记录上传的文件“/home/user/.local/share/tovifax/Users/demo2/uploads.kept”未能写入（No space left on "
        "device），待发送的传真暂时不往上传，能写入后会自动发送。请腾出磁盘空间。");
    alert.ShowAlert(longText);
    EXPECT_GT(text->heightForWidth(text->width()), ownText) << "the text wants more than the pop-up's lines";
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line shown";
    EXPECT_EQ(alert.height() - own.height(), text->height() - ownText);
    EXPECT_EQ(alert.width(), own.width());
    EXPECT_LE(text->geometry().bottom(), alert.height());
    // Slid in whole: its bottom at the work area's, above the edge gap.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(PumpUntil([&] { return alert.frameGeometry().bottom() == work.bottom() - 2; }, 5000))
        << alert.frameGeometry().bottom();
    SaveScreen(&alert, QStringLiteral("CDlgAlert-long-text"));

    alert.ShowAlert(QStringLiteral("收到新传真"));
    EXPECT_EQ(alert.size(), own);
    EXPECT_EQ(text->height(), ownText);
    alert.HideAlert();
}

TEST(DlgAlertTest, HidesByItselfAfterItsTime)
{
    Owner owner;
    CDlgAlert alert(&owner.window);
    alert.CAlertDialog::ShowAlert(30, 30, 204);
    EXPECT_TRUE(alert.isVisible());
    EXPECT_TRUE(PumpUntil([&alert] { return !alert.isVisible(); }, 5000));
    EXPECT_EQ(owner.restores, 0) << "nobody clicked";
}

TEST(DlgAlertTest, TheNewsAndTheCloseButtonBothBringTheOwnerBack)
{
    Owner owner;
    CDlgAlert alert(&owner.window);
    for (int id : {int(CDlgAlert::IDC_TEXT), 2}) {
        alert.ShowAlert(QStringLiteral("收到新传真"));
        QWidget* control = alert.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_FALSE(alert.isVisible()) << id;
        const int expected = id == 2 ? 2 : 1;
        EXPECT_TRUE(PumpUntil([&owner, expected] { return owner.restores == expected; })) << id;
    }
    // A new style is taken at once.
    auto style = std::make_unique<CAlertStyle>();
    style->link = QColor(200, 0, 0);
    alert.SetStyle(std::move(style));
    EXPECT_EQ(alert.GetDlgItem(CDlgAlert::IDC_TEXT)->palette().color(QPalette::WindowText), QColor(200, 0, 0));
}

} // namespace
