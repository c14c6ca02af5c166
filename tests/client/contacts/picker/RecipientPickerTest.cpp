// The recipient picker over a real user database: the address text of a row (groups expanded),
// where ';' goes, the double click's target, and the checks of OK.
#include "CDlgSelUser.h"
#include "CEditEx.h"
#include "CSortListCtrl.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "TestAddressBook.h"
#include "UiString.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fills an address book with contacts, users and groups and checks the address texts the recipient
// picker makes from them. The first two tests call the text functions directly; the others work
// the dialog through its numbered controls: list 1122, recipients 1125, copy text 1126, and the
// buttons 1120 and 1121 that append the ticked rows to one or the other. Texts set in
// m_strRecipients and m_strCC before the dialog is shown fill the edits, and an accepted OK puts
// the edited texts back there.
class RecipientPickerTest : public AddressBookTest {
protected:
    // Controls carry their number as object name. findChild matches the type as well as the name
    // and gives null when either differs.
    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    // Looks the name up in column 1 and gives the first match, or -1 if there is none. Tests ask
    // for rows this way so that they don't depend on the list's sort order.
    static int RowOf(CSortListCtrl* list, const QString& name)
    {
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 1) == name)
                return row;
        return -1;
    }
};

TEST_F(RecipientPickerTest, TheAddressTextOfARow)
{
    struct Case {
        const char16_t* name;
        const char16_t* fax;
        const char16_t* ext;
        int kind;
        const char16_t* text;
    };
    // With a name the number stands in brackets, without one it stands bare; the colon appears
    // only with an extension. The kinds 0, 1 and 2 are mixed in to show that they don't alter the
    // text of a single row.
    const Case cases[] = {
        {u"张三", u"01088886666", u"123", 1, u"张三[01088886666:123];"},
        {u"张三", u"01088886666", u"", 0, u"张三[01088886666];"},
        {u"", u"01088886666", u"123", 2, u"01088886666:123;"},
        {u"", u"01088886666", u"", 1, u"01088886666;"},
    };
    for (const Case& c : cases) {
        ContactInfo_s row;
        row.SName = QString::fromUtf16(c.name);
        row.FaxTel = QString::fromUtf16(c.fax);
        row.FaxExt = QString::fromUtf16(c.ext);
        row.Private = c.kind;
        EXPECT_EQ(RecipientTextOfRow(row), QString::fromUtf16(c.text));
    }

    // A group stands for its members, read when the text is made: contacts first, then users.
    const int a = AddContact(u"甲"_qs, u"8001"_qs, u"1"_qs);
    AddUser(7, u"乙"_qs, u"8002"_qs);
    ContactInfo_s group;
    group.Private = 10;
    // Members are pairs of number and kind: 2 for a user, 1 for a contact. The user is put in
    // first, yet the contact must come out first, so the order is by kind and not by entry.
    group.ContactID = AddGroup(u"组"_qs, {{7, 2}, {a, 1}});
    // A number on the group's own row, to show that it is ignored in favour of the members'
    // numbers.
    group.FaxTel = u"9999"_qs;
    EXPECT_EQ(RecipientTextOfRow(group), u"甲[8001:1];乙[8002];"_qs);
    group.ContactID = AddGroup(u"空组"_qs);
    // A group without members gives no text at all, not even a lone ';'.
    EXPECT_EQ(RecipientTextOfRow(group), QString());
}

TEST_F(RecipientPickerTest, ASemicolonGoesBeforeNewItemsOnlyWhenNeeded)
{
    // Trailing spaces are looked past but kept: after "甲[8001];  " no ';' is added. Text made only
    // of spaces isn't empty and has no ';' at its end, so it does get one.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u"新[1];"},
        {u"甲[8001];", u"甲[8001];新[1];"},
        {u"甲[8001]", u"甲[8001];新[1];"},
        {u"甲[8001];  ", u"甲[8001];  新[1];"},
        {u"  ", u"  ;新[1];"},
    };
    for (const auto& [before, after] : cases) {
        QString text = QString::fromUtf16(before);
        AppendRecipientTexts(text, {u"新[1];"_qs});
        EXPECT_EQ(text, QString::fromUtf16(after));
    }
}

TEST_F(RecipientPickerTest, TickedRowsGoToEitherTextAndADoubleClickToItsTarget)
{
    AddContact(u"甲"_qs, u"8001"_qs, u"12"_qs);
    AddContact(u"乙"_qs, u"8002"_qs, QString(), false);
    AddUser(7, u"丙"_qs, u"8003"_qs);
    AddGroup(u"丁组"_qs, {{7, 2}});

    CDlgSelUser picker(CDlgSelUser::TARGET_CC);
    // No closing ';' on purpose: the first append has to supply it. Both texts are set before
    // show, since the edits are expected to hold them once the dialog is open.
    picker.m_strRecipients = u"旧[1]"_qs;
    picker.m_strCC = QString();
    picker.show();
    EXPECT_EQ(picker.windowTitle(), LoadUiString(1640));
    EXPECT_EQ(Item<QComboBox>(&picker, 1016)->currentText(), LoadUiString(1843));
    auto* list = Item<CSortListCtrl>(&picker, 1122);
    ASSERT_EQ(list->GetItemCount(), 4) << "contacts, users and groups";
    auto* recipients = Item<CEditEx>(&picker, 1125);
    auto* cc = Item<CEditEx>(&picker, 1126);
    EXPECT_EQ(recipients->text(), u"旧[1]"_qs);
    // Listed words are the rows' texts without the closing ';'. A contact is asked of one edit and
    // a user of the other.
    EXPECT_TRUE(recipients->IsListedWord(u"甲[8001:12]"_qs));
    EXPECT_TRUE(cc->IsListedWord(u"丙[8003]"_qs));

    Click(&picker, 1120);
    EXPECT_EQ(recipients->text(), u"旧[1]"_qs) << "nothing ticked, nothing appended";
    list->SetTicked(RowOf(list, u"甲"_qs), true);
    // The group's only member is 丙, so ticking the group must add 丙[8003] and never the group's
    // own name.
    list->SetTicked(RowOf(list, u"丁组"_qs), true);
    Click(&picker, 1120);
    EXPECT_EQ(recipients->text(), u"旧[1];甲[8001:12];丙[8003];"_qs);
    // Clicked twice: the ticks outlast an append, and nothing filters out entries already in the
    // text.
    Click(&picker, 1121);
    Click(&picker, 1121);
    EXPECT_EQ(cc->text(), u"甲[8001:12];丙[8003];甲[8001:12];丙[8003];"_qs) << "again appends again";
    // The name, the fax number and its extension are seen whole where the list opens.
    const QHeaderView* header = list->header();
    // Columns are found by caption, so their order may change. A column is seen whole if its left
    // edge is at 0 or more and its left edge plus width stays within the viewport.
    for (const QString& caption : {LoadUiString(1823), LoadUiString(1827), LoadUiString(1828)}) {
        int column = -1;
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->headerItem()->text(c) == caption)
                column = c;
        // Stops here if the caption is missing, before -1 is used as a column.
        ASSERT_GE(column, 0) << caption.toStdString();
        EXPECT_GE(header->sectionViewportPosition(column), 0) << caption.toStdString();
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
            << caption.toStdString();
    }
    SaveScreen(&picker, u"CDlgSelUser"_qs);

    // A double click takes the highlighted row to the copy text, whatever is ticked.
    cc->setText(QString());
    // With no row highlighted the handler has nothing to take. 甲 and 丁组 stay ticked, so the empty
    // copy text also shows that ticks don't stand in for a highlight.
    list->clearSelection();
    picker.OnNMDblclkList();
    EXPECT_TRUE(cc->text().isEmpty()) << "on empty space nothing happens";
    // 乙 was never ticked, so its text can come only from the highlight.
    list->topLevelItem(RowOf(list, u"乙"_qs))->setSelected(true);
    picker.OnNMDblclkList();
    EXPECT_EQ(cc->text(), u"乙[8002];"_qs);
    EXPECT_TRUE(list->m_bCheckBoxMode);
    // The ticks set long before are still there: the double click neither cleared them nor added 乙
    // to them.
    Click(&picker, 1121);
    EXPECT_EQ(cc->text(), u"乙[8002];甲[8001:12];丙[8003];"_qs) << "the buttons still take the ticked rows";
}

TEST_F(RecipientPickerTest, ADoubleClickInThePickerForRecipientsGoesToTheRecipients)
{
    AddContact(u"甲"_qs, u"8001"_qs, u"12"_qs);
    AddUser(7, u"丙"_qs, u"8003"_qs);
    CDlgSelUser picker(CDlgSelUser::TARGET_RECIPIENTS);
    picker.m_strRecipients = u"旧[1]"_qs;
    picker.show();
    auto* list = Item<CSortListCtrl>(&picker, 1122);
    auto* recipients = Item<CEditEx>(&picker, 1125);
    auto* cc = Item<CEditEx>(&picker, 1126);
    // The same gesture as in the copy picker; only the target given to the constructor differs,
    // and it alone decides which edit receives the text.
    list->topLevelItem(RowOf(list, u"丙"_qs))->setSelected(true);
    picker.OnNMDblclkList();
    EXPECT_EQ(recipients->text(), u"旧[1];丙[8003];"_qs);
    EXPECT_TRUE(cc->text().isEmpty());
}

TEST_F(RecipientPickerTest, OkChecksBothTextsAndHandsThemBack)
{
    CDlgSelUser picker(CDlgSelUser::TARGET_RECIPIENTS);
    picker.show();
    auto* recipients = Item<CEditEx>(&picker, 1125);
    auto* cc = Item<CEditEx>(&picker, 1126);
    // Both texts are wrong at once, each with a letter within the number. Only the recipients'
    // message 1866 may appear, so that text is checked first and a failure ends the checking; the
    // copy text's 1867 comes once the recipients are right.
    recipients->setText(u"甲[80a1];"_qs);
    cc->setText(u"乙[8x];"_qs);
    Click(&picker, IDOK);
    EXPECT_EQ(boxes, QStringList{Box(1866)});
    EXPECT_TRUE(picker.isVisible());
    boxes.clear();
    recipients->setText(u"甲[8001];"_qs);
    Click(&picker, IDOK);
    EXPECT_EQ(boxes, QStringList{Box(1867)});
    EXPECT_EQ(cc->text(), u"乙[8x];"_qs) << "the text stays as typed";
    boxes.clear();
    // Clearing the faulty copy text is enough to pass, since an empty text isn't an error.
    cc->clear();
    Click(&picker, IDOK);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // The accepted text comes back exactly as it stood in the edit, closing ';' included.
    EXPECT_EQ(picker.m_strRecipients, u"甲[8001];"_qs);
    EXPECT_EQ(picker.m_strCC, QString());

    CDlgSelUser empty(CDlgSelUser::TARGET_RECIPIENTS);
    empty.show();
    Click(&empty, IDOK);
    EXPECT_TRUE(boxes.isEmpty()) << "both texts empty pass";
    EXPECT_EQ(empty.result(), QDialog::Accepted);
}

} // namespace
