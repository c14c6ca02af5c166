// The user-information dialog and the receive-copy picker against the test fax server: what is
// shown, the checks in order, the 133 request's record, and the server's answers.
#include "CDBBadge.h"
#include "CDBUser.h"
#include "CDlgSelUsr.h"
#include "CDlgUserInfo.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "CTransCheckBox.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "Packet.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "TestAccountSession.h"
#include "TestModal.h"
#include "TestPump.h"
#include "UiString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace TestAccountMessages;

// Runs the dialog and its picker as the logged-on user Alice, id 7. SetUp gives her a record with
// a known value for each part of the form, so that tests can compare what is shown, sent and
// stored after an answer.
class UserInfoTest : public AccountSessionTest {
protected:
    void SetUp() override
    {
        // Must come first: the user record read and extended below is the one the base fixture
        // leaves behind.
        AccountSessionTest::SetUp();
        // Alice logged on online: her record is saved on the server, not held for a log-on.
        CServer::SetLogMode(LOGIN_ONLINE);
        forward = [](unsigned int msg, const void* packet, WndHandle asker) {
            if (msg == WM_LW_USERINFOREPLY)
                CDlgUserInfo::ForwardReply(static_cast<const Packet*>(packet), asker);
        };
        // Bob is reached as "8008" and Carol, who has an extension, as "8009:5". The receive
        // copies below use these forms to name them.
        AddUser(8, u"Bob"_qs, u"8008"_qs);
        AddUser(9, u"Carol"_qs, u"8009"_qs, u"5"_qs);
        BadgeList_s seal;
        seal.BadgeID = 3;
        seal.BadgeName = u"财务章"_qs;
        CDBBadge::AddBadge(seal);
        UserInfo_s user = CServer::GetUserInfo();
        user.OfficeTel = u"6001"_qs;
        user.Email = u"alice@example.com"_qs;
        user.Permission = u"1|2|29|30"_qs;
        user.BadgeList = u"3"_qs;
        // Entries are separated by bars. The order is deliberately unsorted, and 7777 belongs to
        // no user added here, so both the sorting and the handling of an unknown number are
        // visible.
        user.CC = u"8009:5|8008|7777"_qs;
        user.FaxToEMail = true;
        user.Province = u"四川省"_qs;
        // The last city of the 四川省 run in the region tables. A box that merely kept its first
        // entry would show 成都市 and fail.
        user.City = u"泸州市"_qs;
        user.PersonalChannel = 4;
        CServer::SetUserInfo(user, true);
        // The record goes both to the current user and to the local user table; a successful
        // change is later expected in both.
        CDBUser::ModiLocalUser(user);
    }
    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }
    static void Click(QWidget* dialog, int id) { QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton); }
    // The dialog asks the change as it stands, and the server has the request.
    void AskChange(QWidget* dialog)
    {
        const size_t asked = Received(133).size();
        Click(dialog, IDOK);
        ASSERT_TRUE(WaitForRequests(133, asked + 1));
    }
};

TEST_F(UserInfoTest, ShowsTheAccountPermissionsAndReceiveCopies)
{
    CDlgUserInfo dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), LoadUiString(1642));
    EXPECT_EQ(Item<QLineEdit>(&dialog, 1056)->text(), u"alice"_qs);
    EXPECT_FALSE(Item<QLineEdit>(&dialog, 1056)->isEnabled());
    // The record holds only the badge id 3; the box must show the name of the badge that SetUp
    // added under that id.
    EXPECT_EQ(Item<QLineEdit>(&dialog, 1072)->text(), u"财务章"_qs);
    EXPECT_EQ(Item<QLineEdit>(&dialog, 1074)->text(), u"4"_qs);
    EXPECT_EQ(Item<QComboBox>(&dialog, 1161)->currentText(), u"四川省"_qs);
    EXPECT_EQ(Item<QComboBox>(&dialog, 1162)->currentText(), u"泸州市"_qs);
    auto* faxToMail = Item<CTransCheckBox>(&dialog, 1139);
    EXPECT_EQ(faxToMail->GetCheck(), 1);
    // Box id and expected state. The stored permissions 1, 2, 29 and 30 give four ticked boxes,
    // and the two others prove that boxes are not simply all ticked.
    const std::pair<int, int> permissions[] = {{1156, 1}, {1140, 1}, {1153, 0}, {1142, 1}, {2132, 1}, {1149, 0}};
    for (const auto& [box, checked] : permissions)
        EXPECT_EQ(Item<CTransCheckBox>(&dialog, box)->GetCheck(), checked) << box;
    // isVisibleTo tells whether the control would show inside the dialog, so the result does not
    // depend on the dialog itself being on screen.
    EXPECT_FALSE(Item<QWidget>(&dialog, 1152)->isVisibleTo(&dialog));
    auto* receive = Item<QComboBox>(&dialog, 1073);
    QStringList items;
    for (int i = 0; i < receive->count(); ++i)
        items << receive->itemText(i);
    // The stored "8009:5|8008|7777" is turned into names where a user matches and then sorted by
    // the shown text: 7777 has no user and stays a bare number, which sorts before the names.
    EXPECT_EQ(items, (QStringList{u"7777"_qs, u"Bob[8008]"_qs, u"Carol[8009:5]"_qs})) << "one per entry, sorted";
    EXPECT_EQ(receive->currentIndex(), 0);
    EXPECT_TRUE(receive->isEnabled());
    SaveScreen(&dialog, u"CDlgUserInfo"_qs);
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // Without permission 29 the receive copies cannot be chosen.
    UserInfo_s user = CServer::GetUserInfo();
    // Changed before the second dialog is built, as the dialog takes its values from the current
    // user.
    user.Permission = u"1"_qs;
    user.FaxToEMail = false;
    user.Province.clear();
    CServer::SetUserInfo(user, true);
    CDlgUserInfo limited;
    limited.show();
    EXPECT_FALSE(Item<QComboBox>(&limited, 1073)->isEnabled());
    EXPECT_FALSE(Item<QPushButton>(&limited, 1308)->isEnabled());
    EXPECT_FALSE(Item<QWidget>(&limited, 1139)->isEnabled());
    EXPECT_EQ(Item<QComboBox>(&limited, 1162)->count(), 0) << "no province, no cities";
}

TEST_F(UserInfoTest, ReceiveCopyPickerTicksTheListedUsers)
{
    CDlgSelUsr picker;
    // "8009:5" should tick Carol. 7777 matches no row, so it can neither be shown nor ticked.
    picker.m_arrReceiveCC = {u"8009:5"_qs, u"7777"_qs};
    picker.show();
    EXPECT_EQ(picker.windowTitle(), LoadUiString(1641));
    auto* list = Item<CSortListCtrl>(&picker, 1309);
    ASSERT_EQ(list->GetItemCount(), 2) << "everyone but the user";
    EXPECT_EQ(list->GetItemText(0, 1), u"Bob"_qs);
    EXPECT_FALSE(list->IsTicked(0));
    EXPECT_TRUE(list->IsTicked(1));
    EXPECT_EQ(list->GetItemData(1), 9);
    SaveScreen(&picker, u"CDlgSelUsr"_qs);
    EXPECT_EQ(CutTextReport(&picker).toStdString(), "");
    // Swaps the two ticks. The list is rebuilt from the ticked rows on OK, so Carol leaves, Bob
    // enters, and 7777 is dropped because no row stands for it.
    list->SetTicked(0, true);
    list->SetTicked(1, false);
    Click(&picker, IDOK);
    EXPECT_EQ(picker.m_arrReceiveCC, QStringList{u"8008"_qs});

    // From the dialog: cancelling keeps the list, confirming with nothing ticked empties it.
    CDlgUserInfo dialog;
    dialog.show();
    // Set up before the click, because the picker is modal and has to be answered while the click
    // is still being handled.
    OnNextModal<CDlgSelUsr>([](CDlgSelUsr* p) { p->reject(); });
    Click(&dialog, 1308);
    EXPECT_EQ(Item<QComboBox>(&dialog, 1073)->count(), 3);
    OnNextModal<CDlgSelUsr>([](CDlgSelUsr* p) {
        auto* users = p->findChild<CSortListCtrl*>(u"1309"_qs);
        for (int row = 0; row < users->GetItemCount(); ++row)
            users->SetTicked(row, false);
        QTest::mouseClick(p->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    Click(&dialog, 1308);
    EXPECT_EQ(Item<QComboBox>(&dialog, 1073)->count(), 0);

    // What was chosen last goes to the server with the record.
    OnNextModal<CDlgSelUsr>([](CDlgSelUsr* p) {
        // The list was emptied just before, so Carol opens unticked and ticking row 0 leaves Bob
        // alone.
        p->findChild<CSortListCtrl*>(u"1309"_qs)->SetTicked(0, true);
        QTest::mouseClick(p->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    Click(&dialog, 1308);
    ASSERT_EQ(Item<QComboBox>(&dialog, 1073)->count(), 1);
    Click(&dialog, IDOK);
    ASSERT_TRUE(WaitForRequests(133, 1));
    const auto record = DecodeUserRequest(Received(133).front().body);
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->Find(65));
    EXPECT_EQ(record->Find(65)->text, "8008") << "the receive copies as chosen, not as stored";
}

TEST_F(UserInfoTest, ChecksInOrderThenSendsTheChangedRecord)
{
    CDlgUserInfo dialog;
    dialog.show();
    struct Case {
        int box;
        QString bad;
        unsigned int message;
    };
    // In check order; each case breaks its box and every later one.
    const Case cases[] = {
        {1059, QString(21, u'名'), 1767}, {1070, u"msn"_qs, 1768}, {1064, u"60a1"_qs, 1769},
        {1065, u" "_qs, 1770},           {1068, u"a_b@c.cn"_qs, 1771}, {1066, u"139x"_qs, 1772},
        {1078, u"0 28"_qs, 1773},
    };
    // In round i the boxes before i are valid and the rest are bad. For i = 2 the box 1064 is the
    // first bad one, so 1769 must appear although four later boxes are wrong too. A check moved
    // out of order fails here.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].message);
        for (size_t j = 0; j < std::size(cases); ++j)
            Item<QLineEdit>(&dialog, cases[j].box)->setText(j >= i ? cases[j].bad : QString());
        // The other boxes pass when empty, but the name is given a real value once its own round
        // is over.
        if (i > 0)
            Item<QLineEdit>(&dialog, 1059)->setText(u"Alice"_qs);
        boxes.clear();
        Click(&dialog, IDOK);
        EXPECT_EQ(boxes, QStringList{Box(cases[i].message)});
        EXPECT_EQ(dialog.focusWidget(), Item<QWidget>(&dialog, cases[i].box));
    }
    // A request sent by mistake would arrive only after the click returns; pumping gives it time
    // to show before the count is read.
    PumpFor(50);
    EXPECT_TRUE(Received(133).empty());

    boxes.clear();
    for (const Case& c : cases)
        Item<QLineEdit>(&dialog, c.box)->clear();
    // Exactly 20 characters are accepted, where the first case was refused with 21: this pins the
    // limit from both sides.
    Item<QLineEdit>(&dialog, 1059)->setText(QString(20, u'A'));
    Item<QLineEdit>(&dialog, 1064)->setText(u"6002"_qs);
    Item<QLineEdit>(&dialog, 1068)->setText(u"al@example.cn"_qs);
    // Index 0 is the first city of the province, 成都市, in place of the stored 泸州市. Field 70 below
    // must carry this choice.
    Item<QComboBox>(&dialog, 1162)->setCurrentIndex(0);
    Click(&dialog, IDOK);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(WaitForRequests(133, 1));
    const auto record = DecodeUserRequest(Received(133).front().body);
    ASSERT_TRUE(record);
    // The user's id, the same one under which the local user table keeps her record.
    EXPECT_EQ(record->Find(48)->value, 7u);
    EXPECT_EQ(record->Find(49)->text, "alice");
    EXPECT_EQ(record->Find(51)->text, std::string(20, 'A'));
    EXPECT_EQ(record->Find(56)->text, "6002");
    EXPECT_EQ(record->Find(60)->text, "al@example.cn");
    EXPECT_EQ(record->Find(65)->text, "8009:5|8008|7777");
    EXPECT_EQ(record->Find(59)->text, "1|2|29|30") << "what the form does not change stays";
    EXPECT_EQ(record->Find(70)->text, "\xb3\xc9\xb6\xbc\xca\xd0") << "成都市 in code page 936";
    EXPECT_EQ(CServer::GetUserInfo().SUserName, u"Alice"_qs) << "unchanged until the answer";
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(UserInfoTest, TheServersAnswers)
{
    CDlgUserInfo dialog;
    dialog.show();
    ASSERT_NO_FATAL_FAILURE(AskChange(&dialog));
    // A refusal carries a code and no record. Neither the stored user nor the main window may be
    // touched.
    Reply(133, UserReply(5, nullptr));
    EXPECT_EQ(boxes, QStringList{Box(1774)});
    EXPECT_EQ(CServer::GetUserInfo().SUserName, u"Alice"_qs);
    EXPECT_TRUE(mainMessages.empty());

    boxes.clear();
    // The name and the number in field 54 differ from what the dialog asked for. Finding them
    // afterwards proves that the server's record is taken over, not the contents of the form.
    const TestTagRecord changed = TestTagRecord().Int(48, 7).Text(49, "alice").Text(51, "Alice Wu").Text(54, "8070");
    ASSERT_NO_FATAL_FAILURE(AskChange(&dialog));
    Reply(133, UserReply(0, &changed));
    EXPECT_EQ(boxes, QStringList{Box(1775, 0x40, 1648)});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(CServer::GetUserInfo().SUserName, u"Alice Wu"_qs);
    EXPECT_EQ(CServer::GetUserInfo().FaxTel, u"8070"_qs);
    UserInfo_s stored;
    // Looked up by the id from field 48 of the answer, to show that the local table was updated
    // along with the current user.
    ASSERT_TRUE(CDBUser::GetLocalUser(7, stored));
    EXPECT_EQ(stored.SUserName, u"Alice Wu"_qs);
    EXPECT_EQ(mainMessages, std::vector<unsigned int>{0x869}) << "the main window shows the new user";

    // A cut record is a refusal; a reply to a dialog gone since shows nothing, and a refusal
    // changes nothing.
    boxes.clear();
    TestFaxServer::Bytes cut = UserReply(0, &changed);
    // Keeps the first four bytes of an accepting reply, so the record is missing. The dialog must
    // treat it like the refusal above, with message 1774.
    cut.resize(4);
    ASSERT_NO_FATAL_FAILURE(AskChange(&dialog));
    Reply(133, cut);
    EXPECT_EQ(boxes, QStringList{Box(1774)});
    dialog.close();
    boxes.clear();
    {
        // The inner block destroys the dialog between request and answer, so the reply arrives for
        // a handle whose window no longer exists. Code 5 would show 1774 if a live dialog took it.
        CDlgUserInfo gone;
        gone.show();
        ASSERT_NO_FATAL_FAILURE(AskChange(&gone));
    }
    Reply(133, UserReply(5, nullptr));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(CServer::GetUserInfo().SUserName, u"Alice Wu"_qs);
}

} // namespace
