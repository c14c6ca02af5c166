// The two flow builders over a real user database: who is listed, the expressions the buttons
// and the list make, the refusals of add and OK, the in-cell seal box, and their pictures.
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBBadge.h"
#include "CDBUser.h"
#include "CDlgSelBadge.h"
#include "CDlgSelCheckor.h"
#include "CEditEx.h"
#include "CListCtrlCell.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "UiString.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The right arrow that stands between two steps of a flow. The expected texts put a space on both
// sides of it, so a missing space fails the comparison.
const QString kArrow{QChar(0x2192)};

} // namespace

// gtest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of QString
// itself. These macros open that namespace when Qt is built with one and expand to nothing
// otherwise. Without the overload a failed comparison would not print readable text.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Gives each test its own database with the same six users and three seals, and records message
// boxes instead of showing them. The rows, words and refusals expected below all follow from the
// permission and seal lists set up here.
class FlowBuildersTest : public ::testing::Test {
protected:
    // Boxes raised so far, oldest first, each as caption|text|flags with the flags in hex. It only
    // grows, so a test that loops over dialogs clears it at the start of each pass.
    QStringList boxes;

    void SetUp() override
    {
        // The running test's name becomes the database name, which keeps the users of one test out
        // of the lists of another.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A fatal failure in SetUp makes gtest skip the test body, so no dialog is opened without
        // a database.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
        DialogBuilder::SetTextSource(LoadUiString);
        // The handler answers at once with IDOK, so a click that raises a box returns to the test
        // instead of waiting for a user. It captures this fixture, which is why TearDown has to
        // take it out again.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
            return IDOK;
        });
        // Approvers hold 13, seal holders 14, as whole items of their permission lists.
        AddUser(1, "张三", "88001", "", "1|13|14", "1|2");
        // The only user with an extension: the flow word becomes 李四[88002:12], while a user
        // without one gives just name and number, as in 张三[88001].
        AddUser(2, "李四", "88002", "12", "13", "");
        AddUser(3, "Demo Wang", "66003", "", "2|13|14", "3");
        AddUser(4, "赵六", "88004", "", "113|130|140", "1");   // neither permission
        AddUser(5, "钱七", "88005", "", "1|2", "2");             // no permission at all
        AddUser(6, "孙八", "88006", "", "14", "");                // seal permission, no seal
        // The ids here are the items of the users' seal lists: "1|2" gives 张三 both 财务章 and 合同章,
        // and "3" gives Demo Wang 公章.
        AddBadge(1, "财务章");
        AddBadge(2, "合同章");
        AddBadge(3, "公章");
    }

    void TearDown() override
    {
        // The handler points into this fixture, so it is removed before the fixture is destroyed.
        MsgBox::setHandler(nullptr);
        CClientDBManager::Disconnect();
    }

    static void AddUser(int id, const char* name, const char* fax, const char* ext, const char* permission,
                        const char* badges)
    {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = QStringLiteral("u%1").arg(id);
        user.SUserName = QString::fromUtf8(name);
        user.FaxTel = QString::fromUtf8(fax);
        user.FaxExt = QString::fromUtf8(ext);
        user.Permission = QString::fromUtf8(permission);
        user.BadgeList = QString::fromUtf8(badges);
        // A failed ASSERT leaves only this helper. Called from SetUp it still makes gtest skip the
        // test body; called from a test body, the test runs on with the failure recorded.
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }

    static void AddBadge(int id, const char* name)
    {
        BadgeList_s badge;
        badge.BadgeID = id;
        badge.BadgeName = QString::fromUtf8(name);
        ASSERT_TRUE(CDBBadge::AddBadge(badge));
    }

    // Builds the entry the handler records for a box with this text id, so tests can compare whole
    // boxes by number. The 30 is the flags value 0x30 in hex.
    static QString Box(unsigned int textId)
    {
        return QStringLiteral("提示|") + LoadUiString(textId) + QStringLiteral("|30");
    }

    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        // Controls carry their decimal id as object name. The result is null when no descendant
        // has both that name and the type T, and a hidden control is found as well.
        return dialog->findChild<T*>(QString::number(id));
    }

    // The events are delivered before the call returns, so whatever the button does, including any
    // recorded box, is finished when the next line runs.
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }

    // Reads from the top row down, so comparing the result checks the order of the rows as well as
    // their content.
    static QStringList Column(CReportList* list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->GetItemText(row, column);
        return texts;
    }

    // Clears first, so an empty list means nothing selected. Each row must exist, because
    // topLevelItem gives null past the end and the result is used unchecked.
    static void SelectRows(CReportList* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }

    // Sets keyword and attribute before pressing the button, since the search is run by the click.
    // The attribute is a combo index, which is also the column of the same heading.
    static void Search(QWidget* dialog, int keywordId, int attributeId, int searchId, const QString& keyword,
                       int attribute)
    {
        Item<QLineEdit>(dialog, keywordId)->setText(keyword);
        Item<QComboBox>(dialog, attributeId)->setCurrentIndex(attribute);
        Click(dialog, searchId);
    }
};

TEST_F(FlowBuildersTest, CheckorListsOnlyApproversAndSearchesTheChosenAttribute)
{
    CDlgSelCheckor dialog;
    dialog.show();
    auto* list = Item<CSortListCtrl>(&dialog, CDlgSelCheckor::IDC_LIST_USER);
    auto* attribute = Item<QComboBox>(&dialog, CDlgSelCheckor::IDC_COMBO_ATTRIBUTE);
    // Both pointers are used without further tests below, so a missing control has to stop the
    // test here.
    ASSERT_TRUE(list && attribute);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("签审流程"));
    ASSERT_EQ(list->columnCount(), 14);
    ASSERT_EQ(attribute->count(), 14);
    const char* headers[] = {"姓名", "传真号码", "传真分机", "职    务", "办公电话", "办公分机", "移动电话",
                             "E-mail", "MSN", "QQ", "省    份", "地    区", "区号", "备    注"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(headers[i]));
        EXPECT_EQ(attribute->itemText(i), QString::fromUtf8(headers[i]));
        // Each column is as wide as its heading asks, wider where a text needs it (the grab below
        // shows nothing cut).
        EXPECT_GE(list->columnWidth(i), list->CalcColumnWidth(QString::fromUtf8(headers[i])));
    }
    EXPECT_EQ(attribute->currentIndex(), 0);
    // The start lists every approver; 113, 130 and a list without 13 do not count.
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("Demo Wang")}));
    // The row carries the user id: row 1 is 李四, added with id 2.
    EXPECT_EQ(list->GetItemData(1), 2);
    EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral("12"));
    struct Case {
        const char* keyword;
        int attribute;
        QStringList names;
    };
    // The keyword may match anywhere in the text: "600" finds 66003. A search never widens the
    // list beyond approvers: "880" also occurs in 88004, 88005 and 88006, yet only 88001 and 88002
    // come back. An empty keyword brings back all approvers.
    const Case cases[] = {
        {"880", 1, {QStringLiteral("张三"), QStringLiteral("李四")}},
        {"600", 1, {QStringLiteral("Demo Wang")}},
        {"李", 0, {QStringLiteral("李四")}},
        {"赵", 0, {}},           // no approval permission
        {"88004", 1, {}},
        {"", 1, {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("Demo Wang")}},
    };
    // One dialog serves all cases, so each search has to replace the rows of the one before; the
    // last case shows the list recovering from an empty result.
    for (const Case& c : cases) {
        Search(&dialog, CDlgSelCheckor::IDC_EDIT_KEYWORD, CDlgSelCheckor::IDC_COMBO_ATTRIBUTE,
               CDlgSelCheckor::IDC_BUTTON_SEARCH, QString::fromUtf8(c.keyword), c.attribute);
        EXPECT_EQ(Column(list, 0), c.names) << c.keyword;
    }
    SaveScreen(&dialog, QStringLiteral("CDlgSelCheckor"));
    // An empty report means no text was cut; comparing it as text makes a failure print what was
    // reported.
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");
}

TEST_F(FlowBuildersTest, CheckorButtonsAndAddComposeTheFlowThatOkReturns)
{
    CDlgSelCheckor dialog;
    dialog.m_strExpression = QString();
    dialog.show();
    auto* list = Item<CSortListCtrl>(&dialog, CDlgSelCheckor::IDC_LIST_USER);
    auto* editor = Item<CEditEx>(&dialog, CDlgSelCheckor::IDC_EDIT_EXPRESSION);
    // ( A | B ) → C
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_OPEN);
    // Rows 0, 1 and 2 are 张三, 李四 and Demo Wang, in the order the start list gives them.
    SelectRows(list, {0});
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_ADD);
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_OR);
    SelectRows(list, {1});
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_ADD);
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_CLOSE);
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_NEXT);
    // A double click adds like the button.
    const QRect row = list->visualItemRect(list->topLevelItem(2));
    // The row's rectangle is in viewport coordinates, and item views take their mouse events
    // there, so both calls go to the viewport. The single click selects the row before the double
    // click adds it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Each button and each add appends its piece with one trailing space: "( ", "张三[88001] ", "| "
    // and so on. That is why the text ends in a space, and OK hands it back unchanged.
    const QString expected = QStringLiteral("( 张三[88001] | 李四[88002:12] ) ") + kArrow + QStringLiteral(" Demo Wang[66003] ");
    EXPECT_EQ(editor->text(), expected);
    // The editor knows the words of the users in the list. 赵六 is in the database but is no
    // approver, so that word is not among them.
    EXPECT_TRUE(editor->IsListedWord(QStringLiteral("李四[88002:12]")));
    EXPECT_FALSE(editor->IsListedWord(QStringLiteral("赵六[88004]")));
    Click(&dialog, CDlgSelCheckor::IDC_BUTTON_AND);
    EXPECT_EQ(editor->text(), expected + QStringLiteral("& "));
    // Takes the trailing "& " off again, so that OK is given a complete flow.
    editor->setText(expected);
    Click(&dialog, IDOK);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strExpression, expected);
}

TEST_F(FlowBuildersTest, AddRefusesNoRowAndSeveralRowsAndOkRefusesABadFlow)
{
    struct Case {
        QString expression;
        bool accepted;
    };
    // An empty flow is accepted. Refused are a step with nobody in it, an unclosed bracket, two
    // users with no operator between them and a name the database lacks.
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral("张三[88001] ") + kArrow + QStringLiteral(" "), false},   // empty last step
        {QStringLiteral("( 张三[88001] | 李四[88002:12] "), false},
        {QStringLiteral("张三[88001] 李四[88002:12]"), false},
        {QStringLiteral("无名[12345]"), false},
        {QStringLiteral("赵六[88004] & 张三[88001]"), true},   // any local user passes the check
    };
    for (const Case& c : cases) {
        boxes.clear();
        CDlgSelCheckor dialog;
        // Has to be set before show, because the editor opens with this text.
        dialog.m_strExpression = c.expression;
        dialog.show();
        auto* list = Item<CSortListCtrl>(&dialog, CDlgSelCheckor::IDC_LIST_USER);
        auto* editor = Item<CEditEx>(&dialog, CDlgSelCheckor::IDC_EDIT_EXPRESSION);
        EXPECT_EQ(editor->text(), c.expression);
        // No row selected gives box 1869 and two rows give box 1870; neither attempt touches the
        // text.
        SelectRows(list, {});
        Click(&dialog, CDlgSelCheckor::IDC_BUTTON_ADD);
        SelectRows(list, {0, 2});
        Click(&dialog, CDlgSelCheckor::IDC_BUTTON_ADD);
        EXPECT_EQ(editor->text(), c.expression) << "nothing added";
        Click(&dialog, IDOK);
        // Boxes are compared in the order they were raised: two from the add attempts, then 1871
        // only if OK refuses the flow.
        QStringList expected{Box(1869), Box(1870)};
        if (!c.accepted)
            expected << Box(1871);
        EXPECT_EQ(boxes, expected) << c.expression.toStdString();
        // A refused OK leaves the dialog open for correction; an accepted one closes it.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(dialog.m_strExpression, c.expression);
    }
}

TEST_F(FlowBuildersTest, CancelEndsWithoutChecking)
{
    CDlgSelCheckor dialog;
    dialog.show();
    // An open bracket alone is a flow that OK would refuse, so the absence of a box shows that
    // Cancel skips the check.
    Item<CEditEx>(&dialog, CDlgSelCheckor::IDC_EDIT_EXPRESSION)->setText(QStringLiteral("( "));
    Click(&dialog, IDCANCEL);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FlowBuildersTest, BadgeListsSealHoldersAndSearchesBySealName)
{
    // An approver who has a seal but not the seal permission is no seal holder.
    AddUser(7, "周九", "88007", "", "13", "1");
    CDlgSelBadge dialog;
    dialog.show();
    auto* list = Item<CListCtrlCell>(&dialog, CDlgSelBadge::IDC_LIST_USER);
    auto* attribute = Item<QComboBox>(&dialog, CDlgSelBadge::IDC_COMBO_ATTRIBUTE);
    ASSERT_TRUE(list && attribute);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择签章"));
    // One column more than in the approver list: the seal name comes first and moves the others
    // along by one, so the fax number is attribute 2 here and 1 there.
    ASSERT_EQ(list->columnCount(), 15);
    ASSERT_EQ(attribute->count(), 15);
    EXPECT_EQ(attribute->itemText(0), QStringLiteral("签章名称"));
    EXPECT_EQ(attribute->itemText(1), QStringLiteral("授予人"));
    EXPECT_EQ(attribute->itemText(2), QStringLiteral("传真号码"));
    EXPECT_EQ(attribute->itemText(14), QStringLiteral("备    注"));
    EXPECT_GE(list->columnWidth(1), list->CalcColumnWidth(QStringLiteral("授予人")));
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(0)).height(), 20);
    // 孙八 holds the seal permission but no seal; 赵六 holds seals but only 140, 周九 only 13.
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("张三"), QStringLiteral("Demo Wang")}));
    // A row shows the first seal of its user's list: "1|2" gives 财务章 for 张三.
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("财务章"), QStringLiteral("公章")}));
    EXPECT_EQ(list->GetRowData(1), quintptr(3));
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("88001"));
    auto* editor = Item<CEditEx>(&dialog, CDlgSelBadge::IDC_EDIT_EXPRESSION);
    // Every seal of a holder makes a word, not just the one in the cell, so 合同章 is known although
    // its row shows 财务章.
    for (const char* word : {"张三[88001][财务章]", "张三[88001][合同章]", "Demo Wang[66003][公章]"})
        EXPECT_TRUE(editor->IsListedWord(QString::fromUtf8(word))) << word;
    struct Case {
        const char* keyword;
        int attribute;
        QStringList names;
    };
    const Case cases[] = {
        {"合同", 0, {QStringLiteral("张三")}},    // by the second seal, the row shows the first
        {"章", 0, {QStringLiteral("张三"), QStringLiteral("Demo Wang")}},
        {"私章", 0, {}},
        {"孙", 1, {}},                             // no seal
        {"880", 2, {QStringLiteral("张三")}},
        {"", 1, {QStringLiteral("张三"), QStringLiteral("Demo Wang")}},
    };
    for (const Case& c : cases) {
        Search(&dialog, CDlgSelBadge::IDC_EDIT_KEYWORD, CDlgSelBadge::IDC_COMBO_ATTRIBUTE,
               CDlgSelBadge::IDC_BUTTON_SEARCH, QString::fromUtf8(c.keyword), c.attribute);
        EXPECT_EQ(Column(list, 1), c.names) << c.keyword;
    }
    // The last case above restored the full list, so the search is repeated to look at the seal
    // cell of its single row.
    Search(&dialog, CDlgSelBadge::IDC_EDIT_KEYWORD, CDlgSelBadge::IDC_COMBO_ATTRIBUTE,
           CDlgSelBadge::IDC_BUTTON_SEARCH, QStringLiteral("合同"), 0);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("财务章"));
    SaveScreen(&dialog, QStringLiteral("CDlgSelBadge"));
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");
}

TEST_F(FlowBuildersTest, BadgeSealChosenInTheCellIsTheOneAdded)
{
    CDlgSelBadge dialog;
    dialog.show();
    auto* list = Item<CListCtrlCell>(&dialog, CDlgSelBadge::IDC_LIST_USER);
    auto* combo = Item<QComboBox>(&dialog, CDlgSelBadge::IDC_COMBO_BADGE);
    auto* editor = Item<CEditEx>(&dialog, CDlgSelBadge::IDC_EDIT_EXPRESSION);
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isVisible());
    // Starting an edit of the seal cell shows the combo box, filled with that user's seals and set
    // to the one in the cell. 张三 has two, so index 1 is 合同章.
    ASSERT_TRUE(list->BeginEdit(0, 0));
    EXPECT_TRUE(combo->isVisible());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("合同章"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("财务章"));
    SaveScreen(&dialog, QStringLiteral("CDlgSelBadge-seal"));
    combo->setCurrentIndex(1);
    // EndEdit(1) writes the combo's choice into the cell; EndEdit(0) further down drops it.
    list->EndEdit(1);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("合同章"));
    // A cancelled edit keeps the cell.
    ASSERT_TRUE(list->BeginEdit(0, 0));
    combo->setCurrentIndex(0);
    list->EndEdit(0);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("合同章"));

    // Add builds the word from the seal now in the cell, so row 0 gives 张三[88001][合同章] and not the
    // first seal.
    SelectRows(list, {0});
    Click(&dialog, CDlgSelBadge::IDC_BUTTON_ADD);
    Click(&dialog, CDlgSelBadge::IDC_BUTTON_AND);
    SelectRows(list, {1});
    Click(&dialog, CDlgSelBadge::IDC_BUTTON_ADD);
    const QString expected = QStringLiteral("张三[88001][合同章] & Demo Wang[66003][公章] ");
    EXPECT_EQ(editor->text(), expected);
    Click(&dialog, IDOK);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.m_strExpression, expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FlowBuildersTest, BadgeRefusesInItsOwnWords)
{
    const QString trailing = QStringLiteral("张三[88001][财务章] ") + kArrow + QStringLiteral(" ");
    // An empty last step, a seal that does not exist and a user without any seal. The last form
    // passes in the approver dialog, while here a word needs its seal part.
    for (const QString& expression : {trailing, QStringLiteral("张三[88001][私章]"), QStringLiteral("张三[88001]")}) {
        boxes.clear();
        CDlgSelBadge dialog;
        dialog.m_strExpression = expression;
        dialog.show();
        auto* list = Item<CListCtrlCell>(&dialog, CDlgSelBadge::IDC_LIST_USER);
        SelectRows(list, {});
        Click(&dialog, CDlgSelBadge::IDC_BUTTON_ADD);
        SelectRows(list, {0, 1});
        Click(&dialog, CDlgSelBadge::IDC_BUTTON_ADD);
        Click(&dialog, IDOK);
        // In order: add with no row, add with two rows, then OK on a bad flow. These are other
        // text ids than the approver dialog's 1869 to 1871.
        EXPECT_EQ(boxes, (QStringList{Box(1874), Box(1875), Box(1876)})) << expression.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Item<CEditEx>(&dialog, CDlgSelBadge::IDC_EDIT_EXPRESSION)->text(), expression);
    }
}

} // namespace
