/*
 * Checks the menus built from the menu tables: their commands, numbers, texts and order. Describe
 * turns a popup, nested ones included, into one line of text, so that a whole popup is compared in
 * a single string. The menu bar is compared with the shared constants as they stand; the main menu
 * that CMultiLanMenu loads uses the same constants with two entries cut out, and the set of
 * context popups has a table of its own. Indexes outside a set and a number that builds nothing
 * are checked as well.
 */
#include "CMultiLanMenu.h"
#include "MenuTables.h"

#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// A menu as text: "id:text" per command, "-" per separator, "[id:caption ...]" per popup.
QString Describe(const QMenu* menu)
{
    QStringList parts;
    for (QAction* action : menu->actions()) {
        // Separators are sorted out first, because without this branch one would be listed as a
        // command.
        if (action->isSeparator())
            parts.append(QStringLiteral("-"));
        else if (action->menu())
            parts.append(QStringLiteral("[%1:%2 %3]").arg(action->menu()->objectName(), action->text(),
                                                          Describe(action->menu())));
        else
            parts.append(action->objectName() + QLatin1Char(':') + action->text());
    }
    // One space joins the parts, so the expected strings need exactly one space between entries: a
    // command, a separator and a command give "1:a - 2:b".
    return parts.join(QLatin1Char(' '));
}

// Adjacent literals are joined without a gap, so a piece that is followed by another ends with its
// own space. Text after a tab is the shortcut, which Qt shows apart from the caption.
const char* const kFile =
    "[2052:新建(&N) 32788:新建传真(&F) 32789:新建文件夹(&L)... 32790:新建联系人(&C)... 32883:新建通讯组(G)...] - "
    "32828:个人信息(&D) 32846:修改密码(&C) 32853:更改用户 - 57604:另存为(&A)... - 57607:打印(&P)...\tCtrl+P - "
    "57665:退出(&X)";
// 32797 stands before 32796 here, while the popup set lists them the other way round, so the marks
// string further down cannot be cut from this one.
const char* const kEdit =
    "32808:全选(&L)\tCtrl+A - 57635:剪切(&T)\tCtrl+X 57634:复制(&C)\tCtrl+C 57637:粘贴(&P)\tCtrl+P "
    "32809:删除(&D)\tDelete - 32849:复制到文件夹(&F)... 32850:移动到文件夹(&V)... - 32797:标记为已读(&U) "
    "32796:标记为未读(&R) - 32865:修改主题 32866:传真编辑";
const char* const kView = "59392:工具栏(&T) 59393:状态栏(&S) - 32778:工作空间(&W)";
const char* const kTools =
    "32801:全部发送/接收(&A) 32800:全部发送(&S) - 32856:取回历史记录 - 32802:通讯录(&B)... - 32869:签章生成 - "
    "32803:传真搜索(&C)... 32804:阻止该号码(&K) - 32880:传真批量处理 - 32805:选项(&O)...";
const char* const kHelp =
    "32843:帮助(&H)\tF1 - 32844:公司主页(&M) 32845:产品信息(&P) 32810:联系我们(&C) - 32858:检查更新... - "
    "57664:关于ToviFaxQuillane(&A)";

TEST(MenuTest, MenuBarHasTheFivePopupsWithExactIdsAndTexts)
{
    QMenuBar bar;
    BuildMenuBar(&bar);
    BuildMenuBar(&bar);   // a reset rebuilds, never appends twice
    const QList<QAction*> buttons = bar.actions();
    // Fatal, since the loop below reads five buttons by index.
    ASSERT_EQ(buttons.size(), 5);
    const struct {
        const char* id;
        const char* caption;
        const char* items;
    } expected[] = {
        {"2051", "文件(&F)", kFile}, {"2062", "编辑(&E)", kEdit}, {"2074", "视图(&V)", kView},
        {"2078", "工具(&T)", kTools}, {"2087", "帮助(&H)", kHelp},
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(buttons[i]->menu(), nullptr);
        // The popup's number is its object name, while the caption is read from the button on the
        // bar.
        EXPECT_EQ(buttons[i]->menu()->objectName(), QLatin1String(expected[i].id));
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(Describe(buttons[i]->menu()), QString::fromUtf8(expected[i].items)) << expected[i].id;
    }
    // Commands are found by their number.
    QAction* print = bar.findChild<QAction*>(QStringLiteral("57607"));
    // findChild searches the whole tree below the bar, so the command is found although it sits
    // inside the first popup.
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->data().toInt(), 57607);
}

TEST(MenuTest, MainMenuLacksGroupAndBatch)
{
    CMultiLanMenu menu;
    EXPECT_TRUE(menu.LoadMenu(110));
    ASSERT_EQ(menu.actions().size(), 5);
    QString file = QString::fromUtf8(kFile);
    // The cut text starts with the space before the entry, so the closing bracket of popup 2052
    // follows 32790 directly.
    file.replace(QStringLiteral(" 32883:新建通讯组(G)..."), QString());
    QString tools = QString::fromUtf8(kTools);
    // One separator goes with the entry: "- 32880:... - 32805" becomes "- 32805", with no two
    // dashes side by side.
    tools.replace(QStringLiteral(" 32880:传真批量处理 -"), QString());
    EXPECT_EQ(Describe(menu.GetSubMenu(0)), file);
    EXPECT_EQ(Describe(menu.GetSubMenu(1)), QString::fromUtf8(kEdit));
    EXPECT_EQ(Describe(menu.GetSubMenu(2)), QString::fromUtf8(kView));
    EXPECT_EQ(Describe(menu.GetSubMenu(3)), tools);
    EXPECT_EQ(Describe(menu.GetSubMenu(4)), QString::fromUtf8(kHelp));
}

TEST(MenuTest, PopupSetByIndex)
{
    const char* const rec = "32808:全选(&L)\tCtrl+A";
    const QString cut = QStringLiteral("57635:剪切(&T)\tCtrl+X 57634:复制(&C)\tCtrl+C 57637:粘贴(&P)\tCtrl+P "
                                       "32809:删除(&D)\tDelete");
    const QString marks = QStringLiteral("32796:标记为未读(&R) 32797:标记为已读(&U)");
    const QString saveprint = QStringLiteral("57604:另存为(&A)... 57607:打印(&P)...\tCtrl+P");
    // The three arguments are inserted in one pass; the result serves both 2111 and 2112, which
    // have the same items.
    const QString auditSub = QStringLiteral("%1 - 32809:删除(&D)\tDelete - %2 - %3").arg(QString::fromUtf8(rec), marks, saveprint);
    const QString expandCollapse = QStringLiteral("32837:展开(&X) 32838:收缩(&C)");
    const struct {
        const char* caption;
        QString items;
    } expected[] = {
        {"2094:TrayMenu", QStringLiteral("32860:恢复窗口(&O) - 32801:全部发送/接收(&A) - 32861:退出(&X)")},
        {"2097:DefMenu", expandCollapse},
        {"2100:NEW Folder", QStringLiteral("32789:新建文件夹(&L)... 32798:复制到文件夹(&F)... 32799:移动到文件夹(&V)... - "
                                           "32839:删除文件夹(&D) 32878:重命名 - ") + expandCollapse},
        {"2102:NEW Folder(FaxHall)",
         QStringLiteral("32789:新建文件夹(&L)... - 32839:删除文件夹(&D) 32878:重命名 - ") + expandCollapse},
        {"2103:Record(FaxHall)", QStringLiteral("%1 - 32863:剪切给自己 32864:复制给自己 - 32865:修改主题").arg(QString::fromUtf8(rec))},
        {"2106:NewMenu", QStringLiteral("32788:新建传真(&F) 32789:新建文件夹(&L)... 32790:新建联系人(&C)...")},
        {"2107:Record(Normal)", QStringLiteral("%1 - %2 - %3 - 32847:转发(&F) 32879:传真到邮件 - 32865:修改主题 32866:传真编辑 - %4")
                                    .arg(QString::fromUtf8(rec), cut, marks, saveprint)},
        {"2109:Record(Audit)", QStringLiteral("%1 - %2 - 57607:打印(&P)...\tCtrl+P - 32841:签审(章)(&M)").arg(QString::fromUtf8(rec), marks)},
        {"2111:Record(AuditSub)", auditSub},
        {"2112:Record(WaitAudit)", auditSub},
        {"2113:Record(Sending)", QStringLiteral("%1 - 32854:取消发送").arg(QString::fromUtf8(rec))},
        {"2115:Record(Sent)", QStringLiteral("%1 - %2 - %3 - 32847:转发(&F) 32848:重发(&R) 32879:传真到邮件 - 32865:修改主题 - %4")
                                  .arg(QString::fromUtf8(rec), cut, marks, saveprint)},
        {"2117:Record(Draft)", QStringLiteral("%1 - 32809:删除(&D)\tDelete - %2 - 32847:转发(&F)").arg(QString::fromUtf8(rec), marks)},
        {"2118:Record(Record)", QStringLiteral("%1 - 32809:删除(&D)\tDelete - %2 - 32847:转发(&F) - 32865:修改主题 - 57604:另存为(&A)...")
                                    .arg(QString::fromUtf8(rec), marks)},
        {"2119:Record(Delete)", QStringLiteral("%1 - %2 - %3 - 32847:转发(&F) 32876:还原 - 32865:修改主题 32866:传真编辑 - %4")
                                    .arg(QString::fromUtf8(rec), cut, marks, saveprint)},
    };
    CMultiLanMenu menu;
    EXPECT_TRUE(menu.LoadMenu(136));
    ASSERT_EQ(menu.actions().size(), 15);
    for (int i = 0; i < 15; ++i) {
        QMenu* popup = menu.GetSubMenu(i);
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(popup->objectName() + QLatin1Char(':') + popup->title(), QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(Describe(popup), expected[i].items) << i;
    }
    // Fifteen popups have the indexes 0 to 14; one past the end and a negative index both give
    // null.
    EXPECT_EQ(menu.GetSubMenu(15), nullptr);
    EXPECT_EQ(menu.GetSubMenu(-1), nullptr);
}

TEST(MenuTest, OtherIdsBuildNothing)
{
    CMultiLanMenu menu;
    // A number with no menu behind it still answers true, so success has to be judged by the
    // actions, not by the return value.
    EXPECT_TRUE(menu.LoadMenu(111));
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
