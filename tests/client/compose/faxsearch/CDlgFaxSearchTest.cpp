// The fax search over a fixture database of users, contacts, seals and records: each search as
// the WHERE text it stands for and the records it finds, and the record handed back by View and
// by a double click.
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CDlgFaxSearch.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "UiString.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The window the searches use. Of the fixture's records, 合同 A (2026-03-01) and it's =中
// (2026-04-01) lie inside it, and 去年 (2025-06-01) lies before it.
const QDateTime kFrom(QDate(2026, 1, 1), QTime(1, 1, 1));
const QDateTime kTo(QDate(2026, 12, 31), QTime(0, 0, 0));
// The clause expected for kFrom and kTo, so the three change together. Both bounds are strict, and
// the last part lets a record without a send time through whatever the range, which is how 报价
// turns up.
const char kTime[] = "(SendTime > '2026-01-01 01:01:01' AND SendTime < '2026-12-31 00:00:00') OR SendTime=''";

// Gives each test a database named after it, filled with the same few users, contacts, seals and
// records, and collects message boxes in boxes instead of showing them. The tests count on the
// exact fixture: one more record inside the time window changes the expected titles and row
// counts.
class FaxSearchTest : public ::testing::Test {
protected:
    QStringList boxes;
    // Ids of the two records that tests need again: one to recognise its row and the record handed
    // back, the other to delete it while it is listed.
    int recContract = 0;
    int recQuote = 0;

    void SetUp() override
    {
        // The test's own name goes into the database name, so two tests of this fixture don't ask
        // for the same one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body but
        // still runs TearDown. In the Add helpers an ASSERT leaves just the helper; the body is
        // skipped all the same.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("search-") + QString::fromLatin1(info->name())));
        DialogBuilder::SetTextSource(LoadUiString);
        // Answers IDOK at once, so no box waits for a click, and notes caption, text and flags as
        // one string, the flags in hexadecimal. Box() builds the same form for comparison.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16);
            return IDOK;
        });
        // Two users of one name, a third whose id begins like the first's, and a contact of that
        // name with the first user's number.
        AddUser(1, "张三", "8001", "");
        AddUser(3, "张三", "8003", "");
        // Id 12 makes the approver mark U12, which contains U1, so a plain text match for user 1
        // would also hit this user's records. The extension makes the full number 8012:5.
        AddUser(12, "李四", "8012", "5");
        AddContact("张三", "8001");
        AddContact("合作方", "7000");
        AddBadge(5, "公章");
        AddBadge(6, "合同章");
        // Approved by user 1 (U1) and sealed by that user with seal 5 (U1B5). The record 去年 below
        // has the same sender, status, approver and seal, so in searches by those it is the time
        // clause that keeps it out.
        recContract = AddRecord("合同 A", "8001", "13", "2026-03-01 10:00:00", "U1", "U1B5", 2, "加急");
        AddRecord("it's =中", "8003", "14", "2026-04-01 10:00:00", "U12", "U12B6", 1, "");
        // The odd one out: no send time, a sender number that belongs to no user or contact, an
        // approver id that no user has, and no seal.
        recQuote = AddRecord("报价", "9999", "13", "", "U2", "", 3, "");
        AddRecord("去年", "8001", "13", "2025-06-01 10:00:00", "U1", "U1B5", 2, "");
    }

    void TearDown() override
    {
        // The handler holds this, and the fixture object is destroyed after its test, so the
        // handler has to go first.
        MsgBox::setHandler(nullptr);
        CClientDBManager::Disconnect();
    }

    static void AddUser(int id, const char* name, const char* fax, const char* ext)
    {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = QStringLiteral("u%1").arg(id);
        user.SUserName = QString::fromUtf8(name);
        user.FaxTel = QString::fromUtf8(fax);
        user.FaxExt = QString::fromUtf8(ext);
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }

    static void AddContact(const char* name, const char* fax)
    {
        ContactInfo_s contact;
        contact.SName = QString::fromUtf8(name);
        contact.FaxTel = QString::fromUtf8(fax);
        contact.Private = 1;
        ASSERT_GT(CDBContact::AddContact(contact), 0);
    }

    static void AddBadge(int id, const char* name)
    {
        BadgeList_s badge;
        badge.BadgeID = id;
        badge.BadgeName = QString::fromUtf8(name);
        ASSERT_TRUE(CDBBadge::AddBadge(badge));
    }

    // Returns what AddFaxRec gives, which the tests use as the record's id. Several recipients or
    // copies go into one string with bars between them, and an extension follows its number after
    // a colon, as in 8003|8012:5|5555.
    static int AddRecord(const char* title, const char* sender, const char* status, const char* sendTime,
                         const char* checkExp, const char* badgeExp, int pages, const char* remark,
                         const char* targets = "", const char* copies = "")
    {
        Record_s rec;
        rec.Type = QStringLiteral("01");
        // The dialog hands this folder back as m_nFolderID beside the record id, so the tests that
        // choose a record expect 19.
        rec.FolderID = 19;
        rec.Title = QString::fromUtf8(title);
        rec.SendNum = QString::fromUtf8(sender);
        rec.TargetNum = QString::fromUtf8(targets);
        rec.CCNum = QString::fromUtf8(copies);
        rec.Status = QString::fromUtf8(status);
        rec.SendTime = QString::fromUtf8(sendTime);
        rec.CheckExp = QString::fromUtf8(checkExp);
        rec.BadgeExp = QString::fromUtf8(badgeExp);
        rec.PageNum = pages;
        rec.Remark = QString::fromUtf8(remark);
        // False for 报价 alone. The result list's column 10 then shows the CheckTime set below,
        // where the other records show 总是有效.
        rec.AuditAlwaysEnable = rec.Title != QStringLiteral("报价");
        rec.CheckTime = QStringLiteral("2026-05-05 05:05:05");
        return CDBFaxRec::AddFaxRec(rec);
    }

    // Runs the query as built, id lists and flags included, since the condition text alone can
    // match too much. Titles come back sorted, so row order doesn't matter, but a record found
    // twice stays in twice and fails the comparison.
    static std::vector<QString> Found(const CDlgFaxSearch::SearchQuery& query)
    {
        std::vector<Record_s> recs;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, query.approverIds, query.sealIds, query.condition,
                                                    query.byApprovers, query.bySeals));
        std::vector<QString> titles;
        for (const Record_s& rec : recs)
            titles.push_back(rec.Title);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    // The entry the handler above writes for a box with string 1647 as caption, string id as text
    // and flags 0x30.
    static QString Box(unsigned int id) { return LoadUiString(1647) + QLatin1Char('|') + LoadUiString(id) + QStringLiteral("|30"); }
};

TEST_F(FaxSearchTest, EachSearchIsItsWhereTextAndFindsItsRecords)
{
    using Input = CDlgFaxSearch::SearchInput;
    struct Case {
        const char* name;
        Input input;
        std::string text;
        std::vector<const char*> found;
    };
    // Fills in the time window first and then lets set change the input, so a case names just the
    // fields it is about and could still replace the times.
    const auto input = [](auto set) {
        Input in;
        in.timeFrom = kFrom;
        in.timeTo = kTo;
        set(in);
        return in;
    };
    // A std::string, because the cases join it to literals with +, which two char pointers don't
    // allow.
    const std::string time = kTime;
    // The state clause comes before the time, the others after it. Subject and remark are wrapped
    // in stars; a sender is not. In a pattern a quote is doubled and '=' and Chinese characters
    // become =XX for each UTF-8 byte: it's =中 gives it''s =3D=E4=B8=AD. Pages that are no number,
    // such as 3a, add no clause at all.
    const Case cases[] = {
        {"nothing typed: the time alone", input([](Input&) {}), "(" + time + ")", {"it's =中", "合同 A", "报价"}},
        {"state", input([](Input& in) { in.strState = QStringLiteral("发送成功"); }),
         "(Status='13')AND(" + time + ")", {"合同 A", "报价"}},
        {"failed state", input([](Input& in) { in.strState = QStringLiteral("发送失败"); }),
         "(Status='14')AND(" + time + ")", {"it's =中"}},
        {"quote, '=' and Chinese in the subject", input([](Input& in) { in.strTitle = QString::fromUtf8("it's =中"); }),
         "(" + time + ")AND(Title LIKE '*it''s =3D=E4=B8=AD*')", {"it's =中"}},
        {"remark", input([](Input& in) { in.strRemark = QStringLiteral("加急"); }),
         "(" + time + ")AND(Remark LIKE '*=E5=8A=A0=E6=80=A5*')", {"合同 A"}},
        {"a sender name of two users and a contact", input([](Input& in) { in.strSender = QStringLiteral("张三"); }),
         "(" + time + ")AND(SendNum HAS '8001' OR SendNum HAS '8003')", {"it's =中", "合同 A"}},
        {"a sender number of nobody", input([](Input& in) { in.strSender = QStringLiteral("9999"); }),
         "(" + time + ")AND(SendNum LIKE '9999' OR SendNum HAS '9999')", {"报价"}},
        {"a sender pattern of nobody", input([](Input& in) { in.strSender = QStringLiteral("99*"); }),
         "(" + time + ")AND(SendNum LIKE '99*' OR SendNum HAS '99*')", {"报价"}},
        {"pages", input([](Input& in) { in.strPages = QStringLiteral("3"); }), "(" + time + ")AND(PageNum=3)", {"报价"}},
        {"pages not a number", input([](Input& in) { in.strPages = QStringLiteral("3a"); }), "(" + time + ")",
         {"it's =中", "合同 A", "报价"}},
        {"approver U1 does not match U12", input([](Input& in) { in.strApprover = QStringLiteral("张三"); }),
         "(" + time + ")AND(CheckExp LIKE '*U1*' OR CheckExp LIKE '*U3*')", {"合同 A"}},
        {"an approver that is only a contact", input([](Input& in) { in.strApprover = QStringLiteral("合作方"); }),
         "(" + time + ")AND(CheckExp LIKE '=E5=90=88=E4=BD=9C=E6=96=B9')", {}},
        {"approver and seal", input([](Input& in) {
             // 张三 is users 1 and 3, hence U1 or U3, and 公章 is seal 5, hence B5. This case has to
             // stay last, because the checks after the loop take the last input again.
             in.strApprover = QStringLiteral("张三");
             in.strSeal = QStringLiteral("公章");
         }),
         "(" + time + ")AND(CheckExp LIKE '*U1*' OR CheckExp LIKE '*U3*')AND(BadgeExp LIKE '*B5*')", {"合同 A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDlgFaxSearch::SearchQuery query = CDlgFaxSearch::BuildQuery(c.input);
        // The text is checked apart from the hits: a wrong condition can still find the right
        // records in so small a database.
        EXPECT_EQ(query.condition.Text().toStdString(), c.text);
        std::vector<QString> expected;
        for (const char* title : c.found)
            expected.push_back(QString::fromUtf8(title));
        // Sorted by the same comparison as in Found, so the cases may list their titles in any
        // order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Found(query), expected);
    }
    // Approver and seal: only the seal ids filter exactly.
    Input both = cases[std::size(cases) - 1].input;
    const CDlgFaxSearch::SearchQuery query = CDlgFaxSearch::BuildQuery(both);
    // The approver ids are empty although 张三 has two, yet both flags below are set. The approvers
    // then count through the LIKE clause alone.
    EXPECT_TRUE(query.approverIds.empty());
    EXPECT_EQ(query.sealIds, (std::vector<unsigned int>{5}));
    EXPECT_TRUE(query.byApprovers && query.bySeals);
}

TEST_F(FaxSearchTest, ANameFindsFaxesWithSeveralRecipientsCopiesAndApprovers)
{
    // Added here and not in SetUp, where it would join the hits of the other tests. Its approvers
    // are users 12 and 3, its copies go to the contact 合作方 and to 张三, and its time lies inside the
    // window.
    ASSERT_GT(AddRecord("多方", "7000", "13", "2026-06-01 10:00:00", "U12→U3", "", 1, "", "8003|8012:5|5555", "7000|8001"), 0);

    using Input = CDlgFaxSearch::SearchInput;
    struct Case {
        const char* name;
        // A pointer to member, so one loop can put the text into a different field for each case.
        QString Input::*field;
        const char* text;
        std::vector<const char*> found;
    };
    // A number has to equal a whole entry between the bars: 5555 is found in 8003|8012:5|5555,
    // while 555 is not. For approvers, 张三 stands for U1 or U3 and so finds 合同 A by the first and
    // 多方 by the second.
    const Case cases[] = {
        {"a recipient among three", &Input::strTarget, "张三", {"多方"}},
        {"the recipient with an extension", &Input::strTarget, "李四", {"多方"}},
        {"a typed number among the recipients", &Input::strTarget, "5555", {"多方"}},
        {"part of a number is no number", &Input::strTarget, "555", {}},
        {"the first copy recipient", &Input::strCC, "合作方", {"多方"}},
        {"the last copy recipient", &Input::strCC, "张三", {"多方"}},
        {"the first approver of two", &Input::strApprover, "李四", {"it's =中", "多方"}},
        {"the last approver of two", &Input::strApprover, "张三", {"合同 A", "多方"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        in.timeFrom = kFrom;
        in.timeTo = kTo;
        // Reads as in.*(c.field), since the dot binds tighter than .* does.
        in.*c.field = QString::fromUtf8(c.text);
        std::vector<QString> expected;
        for (const char* title : c.found)
            expected.push_back(QString::fromUtf8(title));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Found(CDlgFaxSearch::BuildQuery(in)), expected);
    }
    Input in;
    in.timeFrom = kFrom;
    in.timeTo = kTo;
    in.strTarget = QStringLiteral("张三");
    EXPECT_EQ(CDlgFaxSearch::BuildQuery(in).condition.Text().toStdString(),
              "(" + std::string(kTime) + ")AND(TargetNum HAS '8001' OR TargetNum HAS '8003')");
}

TEST_F(FaxSearchTest, AnErasedStateOrSealSearchesThemAll)
{
    CDlgFaxSearch dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QDateTimeEdit*>(QStringLiteral("1297"))->setDateTime(kFrom);
    dialog.findChild<QDateTimeEdit*>(QStringLiteral("1294"))->setDateTime(kTo);
    auto* state = dialog.findChild<QComboBox*>(QStringLiteral("1299"));
    auto* seal = dialog.findChild<QComboBox*>(QStringLiteral("1296"));
    // findText gives -1 for a missing text, which would leave the box without a choice. The single
    // hit expected below would then not come out, so a renamed state or seal doesn't pass
    // unnoticed.
    state->setCurrentIndex(state->findText(QStringLiteral("发送失败")));
    seal->setCurrentIndex(seal->findText(QStringLiteral("合同章")));
    dialog.OnSearch();
    // 合同章 is seal 6, and it's =中 is the one record with both status 14 and that seal. An ASSERT,
    // because the next line reads row 0.
    ASSERT_EQ(dialog.ResultList()->GetItemCount(), 1);
    EXPECT_EQ(dialog.ResultList()->GetItemText(0, 1), QStringLiteral("it's =中"));

    // The user erases both boxes as a user does, by their edit lines.
    for (QComboBox* box : {state, seal}) {
        // Editing the line of a QComboBox doesn't by itself move its current index, so the dialog
        // has to go by the text. Setting the index to -1 here would miss that.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        ASSERT_TRUE(box->currentText().isEmpty());
    }
    EXPECT_TRUE(dialog.Input().strState.isEmpty());
    EXPECT_TRUE(dialog.Input().strSeal.isEmpty());
    dialog.OnSearch();
    // Three and not four, because the time still applies and leaves out 去年.
    EXPECT_EQ(dialog.ResultList()->GetItemCount(), 3) << "every state and every seal";

    // A state typed in full searches as the item would.
    state->lineEdit()->insert(QStringLiteral("发送成功"));
    EXPECT_EQ(dialog.Input().strState, QStringLiteral("发送成功"));
    dialog.OnSearch();
    // 合同 A and 报价, the two records of status 13 that pass the time clause.
    EXPECT_EQ(dialog.ResultList()->GetItemCount(), 2);
}

TEST_F(FaxSearchTest, DigitsTypedIntoTheDateFieldsSetTheDates)
{
    CDlgFaxSearch dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The start field first, then the end field; the checks after the loop rely on this order.
    const std::pair<const char*, QDateTime> typed[] = {
        {"1297", QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7))},
        {"1294", QDateTime(QDate(2025, 12, 30), QTime(23, 59, 58))},
    };
    for (const auto& [id, time] : typed) {
        SCOPED_TRACE(id);
        auto* picker = dialog.findChild<QDateTimeEdit*>(QString::fromLatin1(id));
        // The user clicks into the year and types the whole date and time.
        QLineEdit* line = picker->findChild<QLineEdit*>();
        // Three pixels from the left edge lies in the year, the first section, so typing starts
        // there.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(3, line->height() / 2));
        // Fourteen digits without separators, 20250304050607 for the first field. They come out
        // right only if each full section passes the cursor on to the next.
        QTest::keyClicks(picker, time.toString(QStringLiteral("yyyyMMddHHmmss")));
        // To the second: the end field starts at the present moment, milliseconds and all.
        EXPECT_EQ(picker->dateTime().toSecsSinceEpoch(), time.toSecsSinceEpoch()) << picker->text().toStdString();
    }
    EXPECT_EQ(dialog.Input().timeFrom.toSecsSinceEpoch(), typed[0].second.toSecsSinceEpoch());
    EXPECT_EQ(dialog.Input().timeTo.toSecsSinceEpoch(), typed[1].second.toSecsSinceEpoch());
}

TEST_F(FaxSearchTest, NamesBecomeNumbersAndIds)
{
    QStringList numbers;
    std::vector<unsigned int> users;
    ASSERT_TRUE(CDlgFaxSearch::FindNumbersByName(QStringLiteral("张三"), numbers, users));
    // The contact 张三 has 8001 too, yet the number is listed once, and the contact adds no user id.
    EXPECT_EQ(numbers, (QStringList{"8001", "8003"}));
    EXPECT_EQ(users, (std::vector<unsigned int>{1, 3}));
    // Emptied between calls, so that each check sees the result of one call alone.
    numbers.clear();
    users.clear();
    ASSERT_TRUE(CDlgFaxSearch::FindNumbersByName(QStringLiteral("李四"), numbers, users));
    EXPECT_EQ(numbers, QStringList{"8012:5"});
    numbers.clear();
    users.clear();
    ASSERT_TRUE(CDlgFaxSearch::FindNumbersByName(QStringLiteral("合作方"), numbers, users));
    EXPECT_EQ(numbers, QStringList{"7000"});
    EXPECT_TRUE(users.empty());
    // The assignment empties numbers and yields the list itself, which is what the call then gets.
    EXPECT_FALSE(CDlgFaxSearch::FindNumbersByName(QStringLiteral("nobody"), numbers = {}, users));

    std::vector<unsigned int> seals;
    // The star stands for any beginning, so both 公章 and 合同章 match, while 章 alone has to be the
    // whole name.
    ASSERT_TRUE(CDlgFaxSearch::FindSealIdsByName(QStringLiteral("*章"), seals));
    EXPECT_EQ(seals, (std::vector<unsigned int>{5, 6}));
    seals.clear();
    EXPECT_FALSE(CDlgFaxSearch::FindSealIdsByName(QStringLiteral("章"), seals)) << "no wildcards are added";

    // An empty text adds nothing and keeps the lists; any other empties both first.
    CDBCondition condition;
    // Filled beforehand with ids the fixture doesn't use, to show whether a call touches the
    // lists.
    std::vector<unsigned int> approvers{9}, sealIds{8};
    CDlgFaxSearch::BuildNameCondition(condition, approvers, sealIds, QStringLiteral("SendNum"), QString());
    EXPECT_TRUE(condition.IsEmpty());
    EXPECT_EQ(approvers.size(), 1u);
    CDlgFaxSearch::BuildNameCondition(condition, approvers, sealIds, QStringLiteral("CCNum"), QStringLiteral("x%_'"));
    EXPECT_TRUE(approvers.empty() && sealIds.empty());
    // No user or contact has this name, so the typed text itself is sought, both as a pattern and
    // as an entry. The quote is doubled, while % and _ stay as typed.
    EXPECT_EQ(condition.Text(), QStringLiteral("(CCNum LIKE 'x%_''' OR CCNum HAS 'x%_''')"));
}

TEST_F(FaxSearchTest, TheDialogListsTheHitsAndHandsBackTheChosenRecord)
{
    CDlgFaxSearch dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("记录搜索"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1459"))->text(), QStringLiteral("主题:"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1469"))->text(), QStringLiteral("备注:"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("1289"))->text(), QStringLiteral("查看"));
    auto* state = dialog.findChild<QComboBox*>(QStringLiteral("1299"));
    ASSERT_EQ(state->count(), 10);
    // No state is chosen at first, so a search without touching this box covers them all.
    EXPECT_EQ(state->currentIndex(), -1);
    EXPECT_EQ(state->itemText(2), QStringLiteral("发送成功"));
    auto* seal = dialog.findChild<QComboBox*>(QStringLiteral("1296"));
    EXPECT_EQ(seal->count(), 2);
    const auto* from = dialog.findChild<QDateTimeEdit*>(QStringLiteral("1297"));
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(1, 1, 1)));

    // View without a row asks for one.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1289")), Qt::LeftButton);
    // Compares the whole list, so it also shows that opening the dialog raised no box.
    EXPECT_EQ(boxes, QStringList{Box(1864)});

    dialog.findChild<QLineEdit*>(QStringLiteral("1295"))->setText(QStringLiteral("张三"));
    dialog.findChild<QDateTimeEdit*>(QStringLiteral("1297"))->setDateTime(kFrom);
    dialog.findChild<QDateTimeEdit*>(QStringLiteral("1294"))->setDateTime(kTo);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1301")), Qt::LeftButton);
    CSortListCtrl* list = dialog.ResultList();
    ASSERT_EQ(list->GetItemCount(), 2);
    // The order of the two hits is not assumed: the item data holds the record id, which tells the
    // row of 合同 A, and 1 - first is the other one.
    const int first = list->GetItemData(0) == recContract ? 0 : 1;
    // Column 0 counts the rows from 0.
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(list->GetItemText(first, 1), QStringLiteral("合同 A"));
    EXPECT_EQ(list->GetItemText(first, 2), QStringLiteral("张三[8001];"));
    // The flows as names: the seal column with the seal's name, the approvers like the recipients.
    EXPECT_EQ(list->GetItemText(first, 6), QStringLiteral("张三[8001][公章]"));
    EXPECT_EQ(list->GetItemText(first, 7), QStringLiteral("张三[8001]"));
    // The approver mark U12 leads to user 12, whose extension follows the number after a colon.
    EXPECT_EQ(list->GetItemText(1 - first, 7), QStringLiteral("李四[8012:5]"));
    EXPECT_EQ(list->GetItemText(first, 8), QStringLiteral("发送成功"));
    EXPECT_EQ(list->GetItemText(first, 10), QStringLiteral("总是有效"));
    SaveScreen(&dialog, QStringLiteral("CDlgFaxSearch"));
    // An empty report means no text in the dialog was found cut off.
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // View takes the first selected row's record.
    list->topLevelItem(first)->setSelected(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1289")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nRecID, recContract);
    EXPECT_EQ(dialog.m_nFolderID, 19);
}

TEST_F(FaxSearchTest, ADoubleClickChoosesItsRowAndAGoneRecordKeepsTheDialogOpen)
{
    CDlgFaxSearch dialog;
    dialog.show();
    // The date fields keep their starting values here; 报价 has no send time and so passes any
    // range.
    dialog.findChild<QLineEdit*>(QStringLiteral("1290"))->setText(QStringLiteral("报价"));
    dialog.OnSearch();
    CSortListCtrl* list = dialog.ResultList();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 10), QStringLiteral("2026-05-05 05:05:05"));

    // Deleted behind the dialog's back: its row stays in the list and still carries the id of a
    // record that no longer exists.
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(recQuote));
    dialog.OnListDblClk(list->topLevelItem(0));
    EXPECT_TRUE(dialog.isVisible()) << "the record is gone";
    // Nothing is handed back for the missing record, and no box appears either. The dialog stays
    // usable, as the second search shows.
    EXPECT_EQ(dialog.m_nRecID, 0);
    EXPECT_TRUE(boxes.isEmpty());

    dialog.findChild<QLineEdit*>(QStringLiteral("1290"))->setText(QStringLiteral("合同"));
    dialog.OnSearch();
    ASSERT_EQ(list->GetItemCount(), 1);
    // visualItemRect counts in the viewport's coordinates, so the clicks go to the viewport and
    // not to the list itself.
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // A double click is a click followed by the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dialog.m_nRecID, recContract);
    EXPECT_EQ(dialog.m_nFolderID, 19);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
