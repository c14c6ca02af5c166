// The group editor and the contact chooser over a real user database: what a group and its
// memberships look like when stored, removal at once, and the chooser's own edits.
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

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class GroupDialogsTest : public AddressBookTest {
protected:
    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    static CSortListCtrl* List(QWidget* dialog, int id) { return Item<CSortListCtrl>(dialog, id); }
    static QStringList Names(CSortListCtrl* list)
    {
        QStringList names;
        for (int row = 0; row < list->GetItemCount(); ++row)
            names << list->GetItemText(row, 1);
        return names;
    }
    // Answers the next chooser by ticking the rows named, then OK.
    static QTimer* ChooseNext(const QStringList& names)
    {
        return OnNextModal<CDlgSelContact>([names](CDlgSelContact* chooser) {
            CSortListCtrl* list = List(chooser, 1122);
            for (int row = 0; row < list->GetItemCount(); ++row)
                list->SetTicked(row, names.contains(list->GetItemText(row, 1)));
            Click(chooser, IDOK);
        });
    }
};

TEST_F(GroupDialogsTest, ANewGroupOfTwoMembersIsStoredWithItsMemberships)
{
    const int alice = AddContact(u"Alice"_qs, u"8001"_qs, QString());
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
    EXPECT_EQ(group.IType, 10);
    EXPECT_EQ(group.InID, group.IncID);
    EXPECT_EQ(group.Belong, 0);
    EXPECT_EQ(group.SName, u"客户"_qs);
    EXPECT_EQ(group.Remark, u"重要"_qs);
    EXPECT_EQ(group.Enable, 1);
    const std::vector<Group_s> members = Members(group.IncID);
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
    Click(&dialog, 2237);
    EXPECT_EQ(boxes, QStringList{Box(1849)}) << "nothing ticked";
    List(&dialog, 2231)->SetTicked(0, true);
    Click(&dialog, 2237);
    EXPECT_EQ(Names(List(&dialog, 2231)), QStringList{u"B"_qs});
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
    const int common = AddContact(u"公共"_qs, u"8002"_qs, QString(), false);
    AddUser(shared, u"用户"_qs, u"8003"_qs);
    const int id = AddGroup(u"G"_qs, {{shared, 1}, {common, 0}, {shared, 2}});
    using Membership = std::pair<int, int>;
    std::vector<Membership> left{{shared, 1}, {common, 0}, {shared, 2}};
    for (const auto& [name, member] : {std::pair{u"用户"_qs, Membership{shared, 2}},
                                       std::pair{u"公共"_qs, Membership{common, 0}},
                                       std::pair{u"私人"_qs, Membership{shared, 1}}}) {
        SCOPED_TRACE(name.toStdString());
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
    list->topLevelItem(row)->setSelected(true);
    Click(&chooser, 2237);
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
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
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

    Click(&chooser, IDOK);
    ASSERT_EQ(chooser.result(), QDialog::Accepted);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].ContactID, other);
    EXPECT_EQ(chosen[0].SName, u"另一个"_qs);
    EXPECT_EQ(chosen[0].Private, 1);

    // Cancel leaves the caller's records as they were.
    CDlgSelContact cancelled(&chosen);
    cancelled.show();
    List(&cancelled, 1122)->SetTicked(0, true);
    Click(&cancelled, IDCANCEL);
    EXPECT_EQ(chosen.size(), 1u);
}

} // namespace
