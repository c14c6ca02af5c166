// The address book over a real user database: its first search, deleting exactly the selected
// rows (there and in the contact chooser, also on a disk that fills midway), the refusals of
// public contacts, editing a group, and resizing.
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDlgAddressBook.h"
#include "CDlgContact.h"
#include "CDlgGroup.h"
#include "CDlgSelContact.h"
#include "CSortListCtrl.h"
#include "DatabaseWriteHook.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "TestAddressBook.h"
#include "TestModal.h"
#include "UiString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// The helpers are put on top of either base fixture, with or without the disk that can fill. The
// tests use the two aliases below, which are complete types, so they reach inherited members such
// as boxes without writing this.
template <class Base>
class AddressBookWindow : public Base {
protected:
    // A control's object name is its id in decimal. The result is null when no child of type T has
    // that name, and the callers use it unchecked, so both id and type must fit the dialog.
    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }
    // A mouse event is sent and no handler is called, so a disabled button would do nothing and
    // the test would notice.
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    // Column 1 holds the name, for contacts and groups alike.
    static QStringList Names(CSortListCtrl* list)
    {
        QStringList names;
        for (int row = 0; row < list->GetItemCount(); ++row)
            names << list->GetItemText(row, 1);
        return names;
    }
    // Clears first, so that exactly the given rows are selected; an empty list selects none. Rows
    // count from 0 and must exist, as topLevelItem gives null past the end.
    static void Select(CSortListCtrl* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }
};
using AddressBookWindowTest = AddressBookWindow<AddressBookTest>;
using AddressBookFullDiskWindowTest = AddressBookWindow<AddressBookFullDiskTest>;

// The internal user is added only to be missing from the list. The group is added last and is also
// expected last, after both contacts.
TEST_F(AddressBookWindowTest, OpensWithEveryContactThenEveryGroupAndSearchesByKindAndProperty)
{
    AddContact(u"甲"_qs, u"8001"_qs, QString(), true, u"东方公司"_qs);
    AddContact(u"乙"_qs, u"8002"_qs, QString(), false);
    AddUser(7, u"用户"_qs, u"8003"_qs);
    AddGroup(u"华东区销售客户组"_qs);

    CDlgAddressBook book;
    book.show();
    EXPECT_EQ(book.windowTitle(), LoadUiString(1620));
    auto* list = Item<CSortListCtrl>(&book, 1015);
    auto* kind = Item<QComboBox>(&book, 1016);
    auto* property = Item<QComboBox>(&book, 1010);
    EXPECT_EQ(kind->currentText(), LoadUiString(1843));
    EXPECT_EQ(property->currentText(), LoadUiString(1823));
    EXPECT_EQ(Names(list), (QStringList{u"甲"_qs, u"乙"_qs, u"华东区销售客户组"_qs})) << "no internal users here";
    SaveScreen(&book, u"CDlgAddressBook"_qs);
    EXPECT_EQ(CutTextReport(&book).toStdString(), "");

    property->setCurrentIndex(10);  // Email
    // The keyword is still empty. Searching by this property keeps both contacts but drops the
    // group, although the kind still allows groups.
    Click(&book, IDOK);
    EXPECT_EQ(Names(list), (QStringList{u"甲"_qs, u"乙"_qs}));
    kind->setCurrentIndex(3);  // groups
    property->setCurrentIndex(5);  // FaxTel
    // Groups alone, searched by a property of contacts, give an empty list and not all the groups.
    Click(&book, IDOK);
    EXPECT_EQ(list->GetItemCount(), 0);
    kind->setCurrentIndex(0);
    property->setCurrentIndex(3);  // Company
    Item<QLineEdit>(&book, 1009)->setText(u"公司"_qs);
    // The keyword matches inside "东方公司", so only the first contact is left of the four entries.
    Click(&book, IDOK);
    EXPECT_EQ(Names(list), QStringList{u"甲"_qs});
}

TEST_F(AddressBookWindowTest, DeletesExactlyTheSelectedRowsAndRefusesPublicOnes)
{
    std::vector<int> ids;
    for (int i = 1; i <= 6; ++i)
        ids.push_back(AddContact(QStringLiteral("C%1").arg(i), QStringLiteral("800%1").arg(i), QString()));
    // The first contact is made a member so that the group still has one to count after it is
    // deleted.
    const int group = AddGroup(u"G"_qs, {{ids[0], 1}});
    const int publicId = AddContact(u"P"_qs, u"9000"_qs, QString(), false);

    CDlgAddressBook book;
    book.show();
    auto* list = Item<CSortListCtrl>(&book, 1015);
    // The later steps select by row number and rely on this order: C1 to C6 are rows 0 to 5, P is
    // row 6 and G is row 7.
    ASSERT_EQ(Names(list), (QStringList{u"C1"_qs, u"C2"_qs, u"C3"_qs, u"C4"_qs, u"C5"_qs, u"C6"_qs, u"P"_qs, u"G"_qs}));

    Select(list, {});
    Click(&book, 1012);
    EXPECT_EQ(boxes, QStringList{Box(1849)});
    boxes.clear();

    // Row 0 could be deleted by itself, but the public contact at row 6 stops the whole delete: no
    // question is asked and all 8 rows stay.
    Select(list, {0, 6});
    Click(&book, 1012);
    EXPECT_EQ(boxes, QStringList{Box(1851)}) << "a public contact among them";
    EXPECT_EQ(list->GetItemCount(), 8);
    boxes.clear();

    // Rows 2 and 5 (counted from 1) and the group; No first, then Yes.
    Select(list, {1, 4, 7});
    yesNoAnswer = IDNO;
    Click(&book, 1012);
    EXPECT_EQ(boxes, QStringList{Box(1847, 0x24)});
    EXPECT_EQ(list->GetItemCount(), 8);
    yesNoAnswer = IDYES;
    // The selection survived the No, so this click means the same three rows. Going from the top
    // with fixed numbers would fail here: once row 1 is gone, row 4 is C6 and no longer C5.
    Click(&book, 1012);
    EXPECT_EQ(Names(list), (QStringList{u"C1"_qs, u"C3"_qs, u"C4"_qs, u"C6"_qs, u"P"_qs}));
    for (size_t i = 0; i < ids.size(); ++i) {
        ContactInfo_s contact;
        // The ids were stored in row order, so indexes 1 and 4 are C2 and C5, the only contacts
        // that may be missing.
        EXPECT_EQ(CDBContact::GetContact(contact, ids[i], true), i != 1 && i != 4) << i;
    }
    ContactInfo_s stillPublic;
    EXPECT_TRUE(CDBContact::GetContact(stillPublic, publicId, true));
    Group_s gone;
    EXPECT_FALSE(CDBGroup::GetGroupByInc(group, gone));
    EXPECT_EQ(Members(group).size(), 1u) << "the members of a deleted group stay";

    // Editing a public contact is refused; viewing needs a selection, a double click does not say so.
    boxes.clear();
    // After the delete the list is C1, C3, C4, C6, P, so the public contact has moved from row 6
    // to row 4.
    Select(list, {4});
    Click(&book, 1013);
    EXPECT_EQ(boxes, QStringList{Box(1848)});
    boxes.clear();
    Select(list, {});
    Click(&book, 1014);
    EXPECT_EQ(boxes, QStringList{Box(1850)});
    boxes.clear();
    // Still nothing is selected, the same state in which the view button has just given its
    // message.
    book.OnNMDblclkList();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AddressBookWindowTest, EditingAGroupRewritesItsRowAndCancellingLeavesIt)
{
    const int group = AddGroup(u"旧名"_qs, {}, u"旧备注"_qs);
    CDlgAddressBook book;
    book.show();
    auto* list = Item<CSortListCtrl>(&book, 1015);
    ASSERT_EQ(list->GetItemCount(), 1);
    Select(list, {0});

    // The action must be set before the click, because the click opens a modal editor and comes
    // back only when that is closed.
    OnNextModal<CDlgGroup>([](CDlgGroup* editor) {
        editor->findChild<QLineEdit*>(u"2229"_qs)->setText(u"丢弃"_qs);
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::number(IDCANCEL)), Qt::LeftButton);
    });
    Click(&book, 1013);
    EXPECT_EQ(list->GetItemText(0, 1), u"旧名"_qs);

    OnNextModal<CDlgGroup>([](CDlgGroup* editor) {
        editor->findChild<QLineEdit*>(u"2229"_qs)->setText(u"新名"_qs);
        editor->findChild<QPlainTextEdit*>(u"2230"_qs)->setPlainText(u"新备注"_qs);
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    // Row 0 is still selected from before the cancelled edit, so the second edit opens the same
    // group.
    Click(&book, 1013);
    EXPECT_EQ(list->GetItemText(0, 1), u"新名"_qs);
    EXPECT_EQ(list->GetItemText(0, 18), u"新备注"_qs);
    // The row must keep the group's key as its data, since the names in it may change and the key
    // is what finds the group in the database.
    EXPECT_EQ(list->GetItemData(0), group);
    Group_s stored;
    ASSERT_TRUE(CDBGroup::GetGroupByInc(group, stored));
    EXPECT_EQ(stored.SName, u"新名"_qs);

    // A new contact made from the window joins the list at its end.
    OnNextModal<CDlgContact>([](CDlgContact* editor) {
        editor->findChild<QLineEdit*>(u"1037"_qs)->setText(u"新人"_qs);
        editor->findChild<QLineEdit*>(u"1050"_qs)->setText(u"8009"_qs);
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    Click(&book, 1011);
    // The new contact comes after the group, although a fresh search lists contacts first: the row
    // is added at the end and the list is not searched again.
    EXPECT_EQ(Names(list), (QStringList{u"新名"_qs, u"新人"_qs}));
}

// On a full disk the database keeps the contact and the group the user deletes: the user is told
// why (a row that went from the list would come back at the next start), their rows stay, and so
// do the rows not come to yet. With room again the same delete goes.
TEST_F(AddressBookFullDiskWindowTest, ADeleteTheDatabaseRefusesIsToldWithItsReasonAndTheRowsStay)
{
    const int first = AddContact(u"甲"_qs, u"8001"_qs, QString());
    const int second = AddContact(u"乙"_qs, u"8002"_qs, QString());
    const int group = AddGroup(u"客户组"_qs);
    CDlgAddressBook book;
    book.show();
    auto* list = Item<CSortListCtrl>(&book, 1015);
    const QStringList all{u"甲"_qs, u"乙"_qs, u"客户组"_qs};
    ASSERT_EQ(Names(list), all);
    // Reads the database anew at each call and gives, in this order, whether the first contact,
    // the second contact and the group are still there.
    const auto stored = [&] {
        ContactInfo_s contact;
        Group_s row;
        return std::vector<bool>{CDBContact::GetContact(contact, first, true), CDBContact::GetContact(contact, second, true),
                                 CDBGroup::GetGroupByInc(group, row)};
    };

    ShowRealBoxes(u"AppMessageBox-ContactDeleteRefused"_qs);
    Select(list, {0, 2});
    // The disk is filled only after the window is open and its rows are selected, so that the
    // delete is the first step to meet it.
    ASSERT_TRUE(disk->Fill());
    Click(&book, 1012);
    // Runs the event loop until both texts have arrived, and fails when they do not come within
    // the default time of qWaitFor.
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 2; }));
    // Two rows were selected but there is only one refusal: the delete stops at the first row it
    // cannot remove and does not report the other.
    EXPECT_EQ(boxes, (QStringList{Box(1847, 0x24), Refused(40421)}));
    EXPECT_EQ(Names(list), all);
    EXPECT_EQ(stored(), (std::vector<bool>{true, true, true}));
    // As the next start, with room again, finds them.
    disk->Free();
    const QString user = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CClientDBManager::Disconnect();
    // Reconnecting under the same name makes the next check read what the file holds, not what the
    // earlier connection may have remembered.
    ASSERT_TRUE(CClientDBManager::ConnectDB(user));
    EXPECT_EQ(stored(), (std::vector<bool>{true, true, true}));

    boxes.clear();
    Select(list, {0, 2});
    Click(&book, 1012);
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 1; }));
    EXPECT_EQ(Names(list), QStringList{u"乙"_qs});
    // The unselected second contact is the only one left, which also shows that the refusal left
    // nothing behind to hinder a later delete.
    EXPECT_EQ(stored(), (std::vector<bool>{false, true, false}));
}

// Several contacts deleted at once, from the address book or from the contact chooser, on a disk
// that fills as the second of three is deleted: they go from the last row up; the first stays
// deleted, the second is told once and keeps its row, and the third is not even tried (the disk
// would have room again for it). With room all three go without a word.
TEST_F(AddressBookFullDiskWindowTest, ADeleteOfSeveralStopsAtTheFirstRefusalAndKeepsWhatWentBefore)
{
    // The chooser is given the address of this vector, so it is declared before the cases and
    // outlives every dialog they open.
    std::vector<ContactInfo_s> chosen;
    // The two windows differ only in how they are made and in the ids of their list and delete
    // button, so one body can test both through QDialog.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        int list;
        int button;
    };
    const Case cases[] = {
        {"address book", [] { return std::make_unique<CDlgAddressBook>(); }, 1015, 1012},
        {"contact chooser", [&chosen] { return std::make_unique<CDlgSelContact>(&chosen); }, 1122, 2237},
    };
    int run = 0;
    for (const Case& c : cases) {
        for (const bool fills : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fills ? ", the disk filling" : ", with room"));
            // The run number keeps names apart, as r1n0 and r2n0. Contacts that a filling run
            // leaves behind are still listed in later runs, and the lookup in ids below passes
            // over them.
            ++run;
            std::map<QString, int> ids;
            for (int i = 0; i < 3; ++i) {
                const QString name = QStringLiteral("r%1n%2").arg(run).arg(i);
                ids[name] = AddContact(name, QStringLiteral("80%1%2").arg(run).arg(i), QString());
            }
            std::unique_ptr<QDialog> dialog = c.open();
            dialog->show();
            auto* list = Item<CSortListCtrl>(dialog.get(), c.list);
            // The run's rows, selected; they are deleted from the last up.
            list->clearSelection();
            QStringList order;
            // Walking from the bottom records the names in the order they are to be deleted, so
            // order[0] goes first and order[1] is the one that meets the full disk.
            for (int row = list->GetItemCount() - 1; row >= 0; --row)
                if (ids.count(list->GetItemText(row, 1))) {
                    list->topLevelItem(row)->setSelected(true);
                    order << list->GetItemText(row, 1);
                }
            ASSERT_EQ(order.size(), 3);
            std::vector<std::unique_ptr<DatabaseWriteHook>> hooks;
            if (fills) {
                hooks.push_back(std::make_unique<DatabaseWriteHook>("fill_contact", "TCContact", "SName", order[1],
                                                                    [this] { disk->Fill(); }));
                // This hook works as a trap: if the third delete were tried after the refusal, it
                // would find room and succeed, and gone would hold two names where one is
                // expected.
                hooks.push_back(std::make_unique<DatabaseWriteHook>("free_contact", "TCContact", "SName", order[2],
                                                                    [this] { disk->Free(); }));
            }
            // A hook that was not set would leave the disk with room, and the run would then fail
            // for a reason that has nothing to do with the dialog.
            for (const auto& hook : hooks)
                ASSERT_TRUE(hook->Armed());
            boxes.clear();
            Click(dialog.get(), c.button);
            // The hooks go before anything else is written, and the disk is freed because the next
            // run has to add its own contacts.
            hooks.clear();
            disk->Free();

            QStringList gone;
            for (const QString& name : order) {
                ContactInfo_s contact;
                const bool stored = CDBContact::GetContact(contact, ids[name], true);
                // Checked in all four runs: a row may be missing only if its contact is gone from
                // the database, and may stay only if it is still there.
                EXPECT_EQ(Names(list).contains(name), stored) << name.toStdString() << ": the row shows what is stored";
                if (!stored)
                    gone << name;
            }
            if (fills) {
                EXPECT_EQ(gone, QStringList{order[0]});
                EXPECT_EQ(boxes, (QStringList{Box(1847, 0x24), Refused(40421)}));
            } else {
                // The names are collected in the order of deletion, so with room the two lists are
                // equal, and the question is the only box.
                EXPECT_EQ(gone, order);
                EXPECT_EQ(boxes, QStringList{Box(1847, 0x24)});
            }
        }
    }
}

TEST_F(AddressBookWindowTest, CannotShrinkBelowItsOpeningSizeAndTheButtonsFollowTheBottom)
{
    CDlgAddressBook book;
    book.show();
    const QSize opened = book.size();
    book.resize(opened.width() - 100, opened.height() - 100);
    // The smaller size is not merely limited but brought back to exactly the opening size, which
    // must therefore be the window's minimum.
    EXPECT_EQ(book.size(), opened);
    book.resize(opened.width() + 200, opened.height() + 120);
    // Gives the event loop a moment, so that the controls are moved before their places are read.
    QTest::qWait(10);
    // The tops of the buttons lie 30 pixels above the bottom and the list ends 10 above them: in a
    // window 600 high, at 570 and 560.
    const int bottom = book.height() - 30;
    for (int id : {1011, 2234, 1012, 1013, 1014, int(IDCANCEL)})
        EXPECT_EQ(Item<QWidget>(&book, id)->y(), bottom) << id;
    QWidget* list = Item<QWidget>(&book, 1015);
    // QRect::right() is the last pixel inside, one less than left plus width, so 1 is added to get
    // the edge; bottom() below works the same way.
    EXPECT_EQ(list->geometry().right() + 1, book.width() - 10);
    EXPECT_EQ(list->geometry().bottom() + 1, bottom - 10);
}

} // namespace
