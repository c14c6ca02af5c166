// The group editor and the contact chooser over a real user database: what a group and its
// memberships look like when stored, removal at once, and the chooser's own edits.
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDlgGroup.h"
#include "CDlgSelContact.h"
#include "CSortListCtrl.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "TestAddressBook.h"
#include "TestModal.h"
#include "UiString.h"
#include "DaoFunctionCall.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Works the group editor and the contact chooser by clicks on their real controls and compares the
// list on screen with the rows in the database. A test arms an answer with ChooseNext, then clicks
// the editor's add button, which opens the chooser; the ticked rows come back into the editor's
// list and are stored on OK. Removal in the editor and deletion in the chooser are written at
// once. Membership is compared as id and kind together, because a contact and a user may have the
// same id. The full disk fixture repeats the writes with no room left.
template <class Base>
class GroupDialogs : public Base {
protected:
    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        // Gives null when no child has both this name and the type T.
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    static CSortListCtrl* List(QWidget* dialog, int id) { return Item<CSortListCtrl>(dialog, id); }
    static QStringList Names(CSortListCtrl* list)
    {
        // Column 1 holds the name; column 0 holds the kind.
        QStringList names;
        for (int row = 0; row < list->GetItemCount(); ++row)
            names << list->GetItemText(row, 1);
        return names;
    }
    // Answers the next chooser by ticking the rows named, then OK.
    static QTimer* ChooseNext(const QStringList& names)
    {
        // Must be armed before the click that opens the chooser, because that click does not
        // return until the chooser closes. The names are captured by value, since the handler runs
        // after this function has returned.
        return OnNextModal<CDlgSelContact>([names](CDlgSelContact* chooser) {
            CSortListCtrl* list = List(chooser, 1122);
            // Every row is set, so a row not named ends up unticked.
            for (int row = 0; row < list->GetItemCount(); ++row)
                list->SetTicked(row, names.contains(list->GetItemText(row, 1)));
            Click(chooser, IDOK);
        });
    }
};
using GroupDialogsTest = GroupDialogs<AddressBookTest>;
using GroupDialogsFullDiskTest = GroupDialogs<AddressBookFullDiskTest>;

// The memberships of a group as (id, kind) pairs, in table order.
std::vector<std::pair<int, int>> Stored(const std::vector<Group_s>& members)
{
    // The order is kept, so a comparison also catches members that have changed places.
    std::vector<std::pair<int, int>> pairs;
    for (const Group_s& member : members)
        pairs.emplace_back(member.InID, member.IType);
    return pairs;
}

TEST_F(GroupDialogsTest, ANewGroupOfTwoMembersIsStoredWithItsMemberships)
{
    const int alice = AddContact(u"Alice"_qs, u"8001"_qs, QString());
    // Bob is never chosen: his absence from the editor's list shows that only ticked rows are
    // taken over.
    AddContact(u"Bob"_qs, u"8002"_qs, QString());
    AddUser(7, u"Carol"_qs, u"8003"_qs);

    CDlgGroup dialog(-1, true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), LoadUiString(1629));
    ChooseNext({u"Alice"_qs, u"Carol"_qs});
    Click(&dialog, 2236);
    EXPECT_EQ(Names(List(&dialog, 2231)), (QStringList{u"Alice"_qs, u"Carol"_qs}));
    // The same contact again shows twice.
    ChooseNext({u"Alice"_qs});
    Click(&dialog, 2236);
    EXPECT_EQ(Names(List(&dialog, 2231)), (QStringList{u"Alice"_qs, u"Carol"_qs, u"Alice"_qs}));
    SaveScreen(&dialog, u"CDlgGroup"_qs);
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    Item<QLineEdit>(&dialog, 2229)->setText(QString(21, u'组'));
    Click(&dialog, IDOK);
    EXPECT_EQ(boxes, QStringList{Box(1811)});
    EXPECT_EQ(dialog.focusWidget(), Item<QLineEdit>(&dialog, 2229));

    Item<QLineEdit>(&dialog, 2229)->setText(u"客户"_qs);
    Item<QPlainTextEdit>(&dialog, 2230)->setPlainText(u"重要"_qs);
    Click(&dialog, IDOK);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    Group_s group;
    ASSERT_TRUE(CDBGroup::GetGroupByInc(dialog.GetGroupID(), group));
    // A group and its members are rows of the same kind of record. The group's own row has type
    // 10, Belong 0 and an InID equal to its IncID; a member's row has the group's InID in Belong.
    EXPECT_EQ(group.IType, 10);
    EXPECT_EQ(group.InID, group.IncID);
    EXPECT_EQ(group.Belong, 0);
    EXPECT_EQ(group.SName, u"客户"_qs);
    EXPECT_EQ(group.Remark, u"重要"_qs);
    EXPECT_EQ(group.Enable, 1);
    const std::vector<Group_s> members = Members(group.IncID);
    // The editor lists Alice, Carol, Alice, but the second Alice is dropped on storing, and Sort
    // runs 0, 1 without a gap.
    ASSERT_EQ(members.size(), 2u) << "a member chosen twice is stored once";
    EXPECT_EQ(members[0].InID, alice);
    EXPECT_EQ(members[0].IType, 1);
    EXPECT_EQ(members[0].Sort, 0);
    EXPECT_EQ(members[0].SName, u"Alice"_qs);
    EXPECT_EQ(members[1].InID, 7);
    EXPECT_EQ(members[1].IType, 2);
    EXPECT_EQ(members[1].Sort, 1);
    for (const Group_s& member : members)
        EXPECT_EQ(member.Belong, group.InID);

    // Opened again it lists both with their kinds.
    CDlgGroup again(group.IncID, true);
    again.show();
    EXPECT_EQ(Names(List(&again, 2231)), (QStringList{u"Alice"_qs, u"Carol"_qs}));
    // Row 1 is Carol, so this is the text shown for a user.
    EXPECT_EQ(List(&again, 2231)->GetItemText(1, 0), LoadUiString(1846));
    EXPECT_EQ(Item<QLineEdit>(&again, 2229)->text(), u"客户"_qs);
}

TEST_F(GroupDialogsTest, RemovingAMemberDeletesItAtOnceEvenWhenCancelled)
{
    const int a = AddContact(u"A"_qs, u"1"_qs, QString());
    const int b = AddContact(u"B"_qs, u"2"_qs, QString());
    const int id = AddGroup(u"G"_qs, {{a, 1}, {b, 1}});

    CDlgGroup dialog(id, true);
    dialog.show();
    // With no row ticked the click only brings the message, and both members stay for the next
    // step.
    Click(&dialog, 2237);
    EXPECT_EQ(boxes, QStringList{Box(1849)}) << "nothing ticked";
    List(&dialog, 2231)->SetTicked(0, true);
    Click(&dialog, 2237);
    EXPECT_EQ(Names(List(&dialog, 2231)), QStringList{u"B"_qs});
    // Cancel does not bring A back, since the removal was stored when the button was clicked.
    Click(&dialog, IDCANCEL);
    const std::vector<Group_s> members = Members(id);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].InID, b);

    // Read-only: nothing can be changed.
    CDlgGroup view(id, false);
    view.show();
    for (int control : {2229, 2230, 2231, int(IDOK), 2236, 2237, 2225, 2226, 2227, 2228})
        EXPECT_FALSE(Item<QWidget>(&view, control)->isEnabled()) << control;
}

TEST_F(GroupDialogsTest, RemovingAMemberRemovesTheMembershipOfItsOwnKind)
{
    // A private contact and a user of the same id, and a public contact.
    const int shared = AddContact(u"私人"_qs, u"8001"_qs, QString());
    // The last argument makes this contact public, which is kind 0 in a membership; a private
    // contact is kind 1 and a user kind 2.
    const int common = AddContact(u"公共"_qs, u"8002"_qs, QString(), false);
    AddUser(shared, u"用户"_qs, u"8003"_qs);
    const int id = AddGroup(u"G"_qs, {{shared, 1}, {common, 0}, {shared, 2}});
    using Membership = std::pair<int, int>;
    // Mirrors what the group should still hold and shrinks by one pair each round.
    std::vector<Membership> left{{shared, 1}, {common, 0}, {shared, 2}};
    // The user goes first, while the private contact with the same id is still a member. A removal
    // that looked at the id alone would take both and leave one row where two are expected.
    for (const auto& [name, member] : {std::pair{u"用户"_qs, Membership{shared, 2}},
                                       std::pair{u"公共"_qs, Membership{common, 0}},
                                       std::pair{u"私人"_qs, Membership{shared, 1}}}) {
        SCOPED_TRACE(name.toStdString());
        // A new editor each round reads the members from the database again, so it starts from
        // what the last removal really left.
        CDlgGroup dialog(id, true);
        dialog.show();
        CSortListCtrl* list = List(&dialog, 2231);
        const int row = int(Names(list).indexOf(name));
        ASSERT_GE(row, 0);
        list->SetTicked(row, true);
        Click(&dialog, 2237);
        left.erase(std::find(left.begin(), left.end(), member));
        std::vector<Membership> stored;
        for (const Group_s& m : Members(id))
            stored.emplace_back(m.InID, m.IType);
        // Both sides are sorted because only which memberships remain matters here, not their
        // order.
        std::sort(stored.begin(), stored.end());
        std::vector<Membership> expected = left;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(GroupDialogsTest, TheChooserNeverDeletesAUserNorTheContactOfItsId)
{
    const int mine = AddContact(u"私人"_qs, u"8001"_qs, QString());
    AddUser(mine, u"用户"_qs, u"8003"_qs);
    std::vector<ContactInfo_s> chosen;
    CDlgSelContact chooser(&chosen);
    chooser.show();
    CSortListCtrl* list = List(&chooser, 1122);
    const int row = int(Names(list).indexOf(u"用户"_qs));
    ASSERT_GE(row, 0);
    // The row is highlighted, not ticked, since the chooser's delete button works on the
    // highlight.
    list->topLevelItem(row)->setSelected(true);
    Click(&chooser, 2237);
    // The refusal is the only box: a user is turned down before the question whether to delete is
    // asked.
    EXPECT_EQ(boxes, QStringList{Box(1851)});
    EXPECT_EQ(Names(list), (QStringList{u"私人"_qs, u"用户"_qs}));
    ContactInfo_s kept;
    EXPECT_TRUE(CDBContact::GetContact(kept, mine, true)) << "the private contact of the user's id stays";
}

TEST_F(GroupDialogsTest, ChooserListsContactsThenUsersAndEditsOnTheWay)
{
    const int mine = AddContact(u"私人"_qs, u"8001"_qs, QString());
    AddContact(u"公共"_qs, u"8002"_qs, QString(), false);
    const int other = AddContact(u"另一个"_qs, u"8004"_qs, QString());
    AddUser(7, u"用户"_qs, u"8003"_qs);

    std::vector<ContactInfo_s> chosen;
    CDlgSelContact chooser(&chosen);
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), LoadUiString(1640));
    EXPECT_EQ(Item<QComboBox>(&chooser, 1016)->currentText(), LoadUiString(1843));
    CSortListCtrl* list = List(&chooser, 1122);
    // The contacts come in the order they were added, private and public mixed, and the user comes
    // last.
    EXPECT_EQ(Names(list), (QStringList{u"私人"_qs, u"公共"_qs, u"另一个"_qs, u"用户"_qs}));
    SaveScreen(&chooser, u"CDlgSelContact"_qs);
    EXPECT_EQ(CutTextReport(&chooser).toStdString(), "");

    Click(&chooser, IDOK);
    EXPECT_EQ(boxes, QStringList{Box(1850)}) << "OK with nothing ticked";
    boxes.clear();

    // Delete and edit act on the highlighted rows.
    list->SetTicked(2, true);
    list->topLevelItem(1)->setSelected(true);
    Click(&chooser, 2237);
    EXPECT_EQ(boxes, QStringList{Box(1851)});
    Click(&chooser, 2238);
    EXPECT_EQ(boxes.last(), Box(1848));
    EXPECT_EQ(list->GetItemCount(), 4);
    boxes.clear();
    // Drops the public contact from the highlight, so that the next delete concerns row 0 alone.
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    // The answer the next yes or no question gets. With no, the question is asked and all four
    // rows stay.
    yesNoAnswer = IDNO;
    Click(&chooser, 2237);
    EXPECT_EQ(boxes, QStringList{Box(1847, 0x24)});
    EXPECT_EQ(list->GetItemCount(), 4);
    yesNoAnswer = IDYES;
    Click(&chooser, 2237);
    EXPECT_EQ(Names(list), (QStringList{u"公共"_qs, u"另一个"_qs, u"用户"_qs}));
    ContactInfo_s gone;
    EXPECT_FALSE(CDBContact::GetContact(gone, mine, true));
    EXPECT_TRUE(list->m_bCheckBoxMode) << "back to the ticked rows";

    // The tick set on 另一个 before the deletion is still there, though its row has moved from 2 to
    // 1, so OK returns exactly that contact.
    Click(&chooser, IDOK);
    ASSERT_EQ(chooser.result(), QDialog::Accepted);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].ContactID, other);
    EXPECT_EQ(chosen[0].SName, u"另一个"_qs);
    EXPECT_EQ(chosen[0].Private, 1);

    // Cancel leaves the caller's records as they were.
    CDlgSelContact cancelled(&chosen);
    cancelled.show();
    // A tick is set so that Cancel has a choice to discard.
    List(&cancelled, 1122)->SetTicked(0, true);
    Click(&cancelled, IDCANCEL);
    EXPECT_EQ(chosen.size(), 1u);
}

// Members ticked for removal leave the stored group together or, the disk full, not at all: the
// user is told why and their rows stay. With room again the same removal goes.
TEST_F(GroupDialogsFullDiskTest, RemovedMembersGoTogetherOrStayWithTheReasonTold)
{
    const int a = AddContact(u"A"_qs, u"1"_qs, QString());
    const int b = AddContact(u"B"_qs, u"2"_qs, QString());
    const int c = AddContact(u"C"_qs, u"3"_qs, QString());
    const int id = AddGroup(u"G"_qs, {{a, 1}, {b, 1}, {c, 1}});
    CDlgGroup dialog(id, true);
    dialog.show();
    CSortListCtrl* list = List(&dialog, 2231);
    // The first and last rows are ticked with B between them, so a removal that got only halfway
    // would show in the stored pairs.
    list->SetTicked(0, true);
    list->SetTicked(2, true);
    // Filled only now, when the group is stored and the editor has loaded it.
    ASSERT_TRUE(disk->Fill());
    Click(&dialog, 2237);
    EXPECT_EQ(boxes, QStringList{Refused(40421)});
    EXPECT_EQ(Names(list), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
    EXPECT_EQ(Stored(Members(id)), (std::vector<std::pair<int, int>>{{a, 1}, {b, 1}, {c, 1}}));

    disk->Free();
    boxes.clear();
    // Nothing is ticked again: the refused removal left the ticks on A and C, so the same click is
    // enough.
    Click(&dialog, 2237);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(Names(list), QStringList{u"B"_qs});
    EXPECT_EQ(Stored(Members(id)), (std::vector<std::pair<int, int>>{{b, 1}}));
}

// The disk fills as the members of an edited group are written, after the old ones were deleted:
// the group keeps its name and every member it had, the editor stays open with the user's list
// and says why. A new group refused is not stored at all. With room again both are stored whole.
TEST_F(GroupDialogsFullDiskTest, AGroupAndItsMembersAreStoredWholeOrNotAtAll)
{
    const int alice = AddContact(u"Alice"_qs, u"8001"_qs, QString());
    const int bob = AddContact(u"Bob"_qs, u"8002"_qs, QString());
    QStringList everyone{u"Alice"_qs, u"Bob"_qs};
    // Members enough, with remarks long enough, that the group's rows need room the disk lacks.
    for (int i = 0; i < 40; ++i) {
        ContactInfo_s contact;
        // Padded to two digits, C00 to C39, so every name is different and ChooseNext ticks each
        // row by its own name.
        contact.SName = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        contact.FaxTel = QStringLiteral("81%1").arg(i);
        contact.Remark = QString(300, u'r');
        contact.Private = 1;
        ASSERT_GT(CDBContact::AddContact(contact), 0);
        everyone << contact.SName;
    }
    const int id = AddGroup(u"G"_qs, {{alice, 1}, {bob, 1}});
    const std::vector<std::pair<int, int>> before{{alice, 1}, {bob, 1}};
    // The disk is full from the moment the first member row is written.
    CClientDBManager::m_DB.CreateFunction("fill_disk", 0, [this](DaoFunctionCall& call) {
        disk->Fill();
        call.ResultNull();
    });
    const auto atFirstMember = [](bool on) {
        CClientDBManager::Guard("test", false, [on] {
            // The condition passes over the group's own row, whose Belong is 0, so the disk fills
            // only when the first member is about to be inserted. A temporary trigger belongs to
            // the connection and is not kept in the database file.
            return CClientDBManager::Execute(on ? "CREATE TEMP TRIGGER fill_at_member BEFORE INSERT ON TCGroup "
                                                  "WHEN new.Belong <> 0 BEGIN SELECT fill_disk(); END;"
                                                : "DROP TRIGGER fill_at_member;");
        });
    };
    atFirstMember(true);

    CDlgGroup edited(id, true);
    edited.show();
    Item<QLineEdit>(&edited, 2229)->setText(u"新名"_qs);
    ChooseNext(everyone);
    Click(&edited, 2236);
    // The two members already listed plus the 42 chosen make 44, with Alice and Bob shown twice.
    ASSERT_EQ(List(&edited, 2231)->GetItemCount(), 44);
    ShowRealBoxes(u"AppMessageBox-GroupNotUpdated"_qs);
    Click(&edited, IDOK);
    // Waits for the box to be recorded instead of reading the list straight after the click.
    EXPECT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 1; }));
    EXPECT_EQ(boxes, QStringList{Refused(1821)});
    EXPECT_TRUE(edited.isVisible());
    EXPECT_EQ(List(&edited, 2231)->GetItemCount(), 44);
    Group_s group;
    ASSERT_TRUE(CDBGroup::GetGroupByInc(id, group));
    EXPECT_EQ(group.SName, u"G"_qs);
    // The old members were deleted earlier in the same save, so finding both here means that the
    // deletion was undone along with the new name.
    EXPECT_EQ(Stored(Members(id)), before) << "no member is lost";

    // A new group: nothing of it is stored.
    disk->Free();
    boxes.clear();
    CDlgGroup added(-1, true);
    added.show();
    Item<QLineEdit>(&added, 2229)->setText(u"新组"_qs);
    ChooseNext(everyone);
    Click(&added, 2236);
    Click(&added, IDOK);
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 1; }));
    EXPECT_EQ(boxes, QStringList{Refused(1820)});
    EXPECT_TRUE(added.isVisible());
    std::vector<Group_s> groups;
    ASSERT_TRUE(CDBGroup::GetGroupList(groups));
    // Only the earlier group is found, so the new group's own row did not outlive the failure of
    // its members.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].IncID, id);

    disk->Free();
    // Dropped before the retries, or the first member written would fill the disk again.
    atFirstMember(false);
    boxes.clear();
    // This is the editor refused earlier, still open with its new name and 44 rows, so its click
    // alone repeats the save.
    Click(&edited, IDOK);
    EXPECT_EQ(edited.result(), QDialog::Accepted);
    ASSERT_TRUE(CDBGroup::GetGroupByInc(id, group));
    EXPECT_EQ(group.SName, u"新名"_qs);
    // The 44 rows shown become 42 members, because Alice and Bob are each stored once.
    EXPECT_EQ(Members(id).size(), 42u);
    Click(&added, IDOK);
    EXPECT_EQ(added.result(), QDialog::Accepted);
    EXPECT_EQ(Members(added.GetGroupID()).size(), 42u);
    EXPECT_TRUE(boxes.isEmpty());
}

// The chooser's delete on a full disk: told with the reason, the contact and its row stay.
TEST_F(GroupDialogsFullDiskTest, TheChoosersRefusedDeleteIsToldAndTheRowStays)
{
    const int mine = AddContact(u"私人"_qs, u"8001"_qs, QString());
    std::vector<ContactInfo_s> chosen;
    CDlgSelContact chooser(&chosen);
    chooser.show();
    CSortListCtrl* list = List(&chooser, 1122);
    ASSERT_EQ(Names(list), QStringList{u"私人"_qs});
    list->topLevelItem(0)->setSelected(true);
    // Filled after the chooser has listed the contact, so that only the deletion meets the full
    // disk.
    ASSERT_TRUE(disk->Fill());
    Click(&chooser, 2237);
    // The question comes first and the refusal after it, so the user had agreed and the database
    // was really asked to delete.
    EXPECT_EQ(boxes, (QStringList{Box(1847, 0x24), Refused(40421)}));
    EXPECT_EQ(Names(list), QStringList{u"私人"_qs});
    ContactInfo_s kept;
    EXPECT_TRUE(CDBContact::GetContact(kept, mine, true));
    // The list returns to its ticked rows after a refused delete too, just as after one that
    // succeeds.
    EXPECT_TRUE(list->m_bCheckBoxMode);
}

} // namespace
