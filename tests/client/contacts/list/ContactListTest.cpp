// The contact lists' column table, their rows, and the search's kinds, columns and patterns over
// a real user database.
#include "CSortListCtrl.h"
#include "ContactList.h"
#include "ContactSearch.h"
#include "TestAddressBook.h"
#include "UiString.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own while the
// database and the AddContact, AddUser and AddGroup helpers come with the address book test
// support.
class ContactListTest : public AddressBookTest {};

TEST_F(ContactListTest, TheColumnTableInOrderWithCaptionsAndWidths)
{
    struct Row {
        const char* key;
        unsigned int caption;  // 0: empty
        int width;
    };
    // The order is part of what is tested: the list's columns and the property combo are both
    // built from this table, and the tests below address list columns by number.
    const Row expected[] = {
        {"ContactID", 0, 0},       {"Private", 1822, 80},    {"SName", 1823, 80},     {"Department", 1825, 60},
        {"SPosition", 1826, 60},   {"Company", 1840, 100},   {"Address", 1838, 100},  {"FaxTel", 1827, 100},
        {"FaxExt", 1828, 60},      {"OfficeTel", 1829, 100}, {"OfficeExt", 1830, 60}, {"MobileTel", 1831, 100},
        {"Email", 1832, 100},      {"MSN", 1833, 100},       {"QQ", 1834, 100},       {"Website", 1839, 100},
        {"Province", 1835, 70},    {"City", 1837, 70},       {"SSection", 1824, 50},  {"Remark", 1836, 100},
    };
    ContactColumns columns;
    BuildContactColumns(columns);
    // Fatal on purpose: the loop below indexes expected by the position in columns, so a longer
    // table would read past its end.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].key, QLatin1String(expected[i].key));
        EXPECT_EQ(columns[i].caption, expected[i].caption ? LoadUiString(expected[i].caption) : QString());
        EXPECT_EQ(columns[i].width, expected[i].width);
    }
}

TEST_F(ContactListTest, ARowCarriesTheKindTextsAndIdAndReadsBack)
{
    CSortListCtrl list;
    ContactColumns columns;
    BuildContactColumns(columns);
    // The 20 entries make 19 list columns, because ContactID gets no column. List column c
    // therefore shows table entry c + 1: column 4 is entry 5, Company, with width 100.
    InsertContactColumns(&list, columns, true);
    EXPECT_EQ(list.columnCount(), 19);
    EXPECT_EQ(list.columnWidth(4), 100) << "Company, from the table";

    ContactInfo_s full;
    full.ContactID = 41;
    full.PublicContactID = 77;
    full.Private = 1;
    const QString texts[] = {u"名"_qs,  u"部"_qs, u"职"_qs, u"公司"_qs, u"地址"_qs, u"8001"_qs,
                             u"12"_qs,  u"8002"_qs, u"13"_qs, u"139"_qs, u"a@b.cn"_qs, u"m@s.n"_qs,
                             u"1234"_qs, u"w.cn"_qs, u"四川省"_qs, u"成都市"_qs, u"028"_qs, u"备"_qs};
    // These pointers, the texts above and list columns 1 to 18 run in the same order and must be
    // changed together. SSection, for example, is fields[16], gets texts[16], "028", and is
    // expected in column 17.
    QString* fields[] = {&full.SName,    &full.Department, &full.SPosition, &full.Company,  &full.Address,
                         &full.FaxTel,   &full.FaxExt,     &full.OfficeTel, &full.OfficeExt, &full.MobileTel,
                         &full.Email,    &full.MSN,        &full.QQ,        &full.Website,  &full.Province,
                         &full.City,     &full.SSection,   &full.Remark};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = texts[i];
    full.Groups = u"3|4"_qs;

    struct Kind {
        int kind;
        unsigned int text;
    };
    // The row keeps the kind as its caption in column 0, and GetContactRow turns that caption back
    // into the number. A new kind thus needs a caption of its own, or it could not be told from
    // another one.
    for (const Kind k : {Kind{0, 1845}, Kind{1, 1844}, Kind{2, 1846}, Kind{10, 2244}}) {
        SCOPED_TRACE(k.kind);
        list.clear();
        full.Private = k.kind;
        FillContactList(&list, {full});
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItemText(0, 0), LoadUiString(k.text));
        for (int c = 1; c <= 18; ++c)
            EXPECT_EQ(list.GetItemText(0, c), texts[c - 1]) << "column " << c;
        // The record's id travels as the item's data, since no column shows it. It is ContactID,
        // 41, and not PublicContactID, 77.
        EXPECT_EQ(list.GetItemData(0), 41);
        ContactInfo_s back;
        // Values no row carries are set beforehand to show that reading a row resets them:
        // PublicContactID goes from 5 to 0 and Groups from "x" to empty, so nothing of an earlier
        // record stays behind.
        back.PublicContactID = 5;
        back.Groups = u"x"_qs;
        GetContactRow(&list, 0, back);
        EXPECT_EQ(back.ContactID, 41);
        EXPECT_EQ(back.Private, k.kind);
        EXPECT_EQ(back.PublicContactID, 0);
        EXPECT_TRUE(back.Groups.isEmpty());
        EXPECT_EQ(back.Remark, u"备"_qs);
        EXPECT_EQ(back.SSection, u"028"_qs);
    }
    // Another kind leaves column 0 as it is, and reads back as the record's own value.
    full.Private = 7;
    // The row still shows the caption of kind 10 from the loop's last pass. Kind 7 has no caption,
    // so column 0 is not rewritten.
    SetContactRow(&list, 0, full);
    EXPECT_EQ(list.GetItemText(0, 0), LoadUiString(2244));
    // With a caption that belongs to no kind, GetContactRow leaves Private alone: the result is
    // the 3 that the receiving record brought along, not the 7 the row was last set from.
    list.SetItemText(0, 0, u"别的"_qs);
    ContactInfo_s other;
    other.Private = 3;
    GetContactRow(&list, 0, other);
    EXPECT_EQ(other.Private, 3);
}

TEST_F(ContactListTest, GroupsAndUsersAsRows)
{
    Group_s group;
    group.IncID = 9;
    group.InID = 12;
    group.SName = u"销售"_qs;
    group.Remark = u"全体"_qs;
    group.SValue = u"x"_qs;
    // A group becomes a contact row of kind 10. Its id is taken from InID, 12, and not from IncID,
    // 9; the contact fields a group has no value for stay empty.
    const ContactInfo_s g = GroupAsRow(group);
    EXPECT_EQ(g.ContactID, 12);
    EXPECT_EQ(g.Private, 10);
    EXPECT_EQ(g.SName, u"销售"_qs);
    EXPECT_EQ(g.Remark, u"全体"_qs);
    EXPECT_TRUE(g.FaxTel.isEmpty());

    UserInfo_s user;
    user.SUserID = 5;
    user.SUserName = u"张三"_qs;
    user.FaxTel = u"8001"_qs;
    user.Email = u"z@s.cn"_qs;
    user.Groups = u"1"_qs;
    // A user becomes a contact row of kind 2, with SUserID as the id and SUserName as the name.
    // Unlike a row read back from the list, this one keeps its Groups.
    const ContactInfo_s u = UserAsRow(user);
    EXPECT_EQ(u.ContactID, 5);
    EXPECT_EQ(u.Private, 2);
    EXPECT_EQ(u.SName, u"张三"_qs);
    EXPECT_EQ(u.FaxTel, u"8001"_qs);
    EXPECT_EQ(u.Email, u"z@s.cn"_qs);
    EXPECT_EQ(u.Groups, u"1"_qs);
    EXPECT_TRUE(u.Company.isEmpty());
}

TEST_F(ContactListTest, ColumnMappingsToUsersAndGroups)
{
    // Each pair is a contact column and the users' column that answers for it. An empty second
    // part means users have no such column, so a search by it finds no users, as the Company case
    // of the search test shows.
    const std::pair<const char*, const char*> users[] = {
        {"SName", "SUserName"}, {"Department", ""}, {"SPosition", "SPosition"}, {"Company", ""},
        {"Address", ""},        {"FaxTel", "FaxTel"}, {"FaxExt", "FaxExt"},    {"OfficeTel", "OfficeTel"},
        {"OfficeExt", "OfficeExt"}, {"MobileTel", "MobileTel"}, {"Email", "Email"}, {"MSN", "MSN"},
        {"QQ", "QQ"},           {"Website", ""},     {"Province", "Province"}, {"City", "City"},
        {"SSection", "SSection"}, {"Remark", "Remark"},
    };
    for (const auto& [column, user] : users)
        EXPECT_EQ(MapUserColumn(QLatin1String(column)), QLatin1String(user)) << column;
    // The groups' expectations are derived from the same column names: SName and Remark map to
    // themselves and the other sixteen to an empty string.
    for (const auto& [column, user] : users) {
        const QString expected = QLatin1String(column) == QLatin1String("SName") || QLatin1String(column) == QLatin1String("Remark")
                                     ? QLatin1String(column)
                                     : QString();
        EXPECT_EQ(MapGroupColumn(QLatin1String(column)), expected) << column;
    }
    // The keyword is put between two asterisks, but an empty one gives a single asterisk, the
    // pattern that lets a search without a keyword return all rows.
    EXPECT_EQ(ContactSearchPattern(QString()), u"*"_qs);
    EXPECT_EQ(ContactSearchPattern(u" 公司"_qs), u"* 公司*"_qs) << "as typed, not trimmed";
}

TEST_F(ContactListTest, KindEntriesOfEachDialog)
{
    struct Entry {
        unsigned int text;
        // Which contacts are searched: 1 takes the private ones, 2 the public ones, 16 both and 0
        // none. Users and groups are switched on separately by the two flags.
        int scope;
        bool users;
        bool groups;
    };
    // A failed ASSERT in here leaves only this lambda, so the lists of the other dialogs are still
    // checked.
    const auto check = [](const std::vector<ContactSearchKind>& kinds, const std::vector<Entry>& expected) {
        ASSERT_EQ(kinds.size(), expected.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(kinds[i].textId, expected[i].text);
            EXPECT_EQ(kinds[i].scope, expected[i].scope);
            EXPECT_EQ(kinds[i].users, expected[i].users);
            EXPECT_EQ(kinds[i].groups, expected[i].groups);
        }
    };
    // One caption can mean different sources in different dialogs. 1843 adds groups here, users in
    // the chooser and both in the picker, so a kind's text id alone does not tell what is
    // searched.
    check(AddressBookKinds(), {{1843, 16, false, true}, {1842, 1, false, false}, {1841, 2, false, false},
                               {2244, 0, false, true}});
    check(ChooserKinds(), {{1842, 1, false, false}, {1841, 2, false, false}, {1865, 0, true, false},
                           {1843, 16, true, false}});
    check(PickerKinds(), {{1842, 1, false, false}, {1841, 2, false, false}, {1865, 0, true, false},
                          {2244, 0, false, true}, {1843, 16, true, true}});
}

TEST_F(ContactListTest, SearchReadsWhatKindAndColumnAskFor)
{
    AddContact(u"私人甲"_qs, u"8001"_qs, QString(), true, u"东方公司"_qs);
    AddContact(u"公共乙"_qs, u"8002"_qs, QString(), false, u"西方"_qs);
    AddUser(7, u"用户丙"_qs, u"8003"_qs);
    AddGroup(u"组丁"_qs, {}, u"说明"_qs);

    struct Case {
        ContactSearchKind kind;
        const char* column;
        QString keyword;
        QStringList names;  // in result order
    };
    const ContactSearchKind all{1843, 16, true, true};
    // Results come in a fixed order of sources, contacts first, then users, then groups, whatever
    // the column.
    const Case cases[] = {
        {all, "SName", QString(), {u"私人甲"_qs, u"公共乙"_qs, u"用户丙"_qs, u"组丁"_qs}},
        {{1842, 1, false, false}, "SName", QString(), {u"私人甲"_qs}},
        {{1841, 2, false, false}, "SName", QString(), {u"公共乙"_qs}},
        {{1865, 0, true, false}, "SName", QString(), {u"用户丙"_qs}},
        {{2244, 0, false, true}, "SName", QString(), {u"组丁"_qs}},
        // Groups only by name and remark; users not by company.
        {all, "Email", QString(), {u"私人甲"_qs, u"公共乙"_qs, u"用户丙"_qs}},
        {all, "Company", u"公司"_qs, {u"私人甲"_qs}},
        {{2244, 0, false, true}, "FaxTel", QString(), {}},
        {all, "Remark", u"说明"_qs, {u"组丁"_qs}},
        {all, "FaxTel", u"800"_qs, {u"私人甲"_qs, u"公共乙"_qs, u"用户丙"_qs}},
        {all, "SName", u"'"_qs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.keyword.toStdString() + " kind " + std::to_string(c.kind.textId));
        // The vector starts with one blank record to show that SearchContacts empties it first;
        // otherwise each case would begin with an extra empty name.
        std::vector<ContactInfo_s> results{ContactInfo_s{}};
        // Finding nothing is still success. That holds for a column the chosen source lacks, such
        // as FaxTel for groups, and for a keyword of one quote character, which has to be matched
        // as text and must not break the query.
        ASSERT_TRUE(SearchContacts(c.kind, QLatin1String(c.column), c.keyword, false, results));
        QStringList names;
        for (const ContactInfo_s& r : results)
            names << r.SName;
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(ContactListTest, RunSearchRefillsTheListOrKeepsItWhenNothingIsSelected)
{
    AddContact(u"甲"_qs, u"8001"_qs, QString());
    AddGroup(u"乙组"_qs);
    CSortListCtrl list;
    ContactColumns columns;
    BuildContactColumns(columns);
    InsertContactColumns(&list, columns, false);
    QComboBox kinds, properties;
    FillKindCombo(&kinds, AddressBookKinds(), 1843);
    FillPropertyCombo(&properties, columns);
    EXPECT_EQ(kinds.currentText(), LoadUiString(1843));
    // Of the 20 table entries ContactID and Private are not offered for searching, which leaves
    // 18, beginning with SName.
    EXPECT_EQ(properties.count(), 18);
    EXPECT_EQ(properties.itemText(0), LoadUiString(1823));
    std::vector<ContactInfo_s> found;
    ASSERT_TRUE(RunContactSearch(AddressBookKinds(), &kinds, &properties, QString(), false, &list, found));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 1), u"甲"_qs);
    EXPECT_EQ(list.GetItemText(1, 0), LoadUiString(2244));

    // The keyword "x" matches neither row, so a search that ran after all would empty the list.
    // The two rows that remain show that the call returned before touching it.
    kinds.setCurrentIndex(-1);
    EXPECT_FALSE(RunContactSearch(AddressBookKinds(), &kinds, &properties, u"x"_qs, false, &list, found));
    EXPECT_EQ(list.GetItemCount(), 2) << "no kind: the list stays";
    // A kind is chosen again, so the missing property is now the sole reason for the call to fail.
    kinds.setCurrentIndex(1);
    properties.setCurrentIndex(-1);
    EXPECT_FALSE(RunContactSearch(AddressBookKinds(), &kinds, &properties, u"x"_qs, false, &list, found));
    EXPECT_EQ(list.GetItemCount(), 2) << "no property: the list stays";
}

} // namespace
