#include "TestAddressBook.h"

#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDBUser.h"
#include "DialogBuilder.h"
#include "MsgBox.h"
#include "UiString.h"

void AddressBookTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
    DialogBuilder::SetTextSource(LoadUiString);
    MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
        boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
        return (flags & MB_TYPEMASK) == MB_YESNO ? yesNoAnswer : IDOK;
    });
}

void AddressBookTest::TearDown()
{
    MsgBox::setHandler(nullptr);
    CClientDBManager::Disconnect();
}

QString AddressBookTest::Box(unsigned int textId, unsigned int flags, unsigned int captionId)
{
    return LoadUiString(captionId) + QLatin1Char('|') + LoadUiString(textId).replace(QLatin1String("%d"), QStringLiteral("20"))
           + QLatin1Char('|') + QString::number(flags, 16);
}

int AddressBookTest::AddContact(const QString& name, const QString& fax, const QString& ext, bool isPrivate,
                                const QString& company)
{
    ContactInfo_s contact;
    contact.SName = name;
    contact.FaxTel = fax;
    contact.FaxExt = ext;
    contact.Company = company;
    contact.Private = isPrivate ? 1 : 0;
    contact.PublicContactID = isPrivate ? 0 : 900 + int(name.size());
    return CDBContact::AddContact(contact);
}

int AddressBookTest::AddUser(int userId, const QString& name, const QString& fax, const QString& ext)
{
    UserInfo_s user;
    user.SUserID = userId;
    user.LoginID = QStringLiteral("user%1").arg(userId);
    user.SUserName = name;
    user.FaxTel = fax;
    user.FaxExt = ext;
    CDBUser::AddLocalUser(user);
    return userId;
}

int AddressBookTest::AddGroup(const QString& name, const std::vector<std::pair<int, int>>& members,
                              const QString& remark)
{
    Group_s group;
    group.IType = 10;
    group.SName = name;
    group.Remark = remark;
    group.Enable = 1;
    // A fresh group row is told apart from the others by its name until its InID is set.
    group.InID = -1000 - int(qHash(name) % 1000);
    const int id = CDBGroup::AddGroup(group);
    group.IncID = id;
    group.InID = id;
    CDBGroup::ModiGroup(group);
    int sort = 0;
    for (const auto& [memberId, kind] : members) {
        Group_s member;
        member.InID = memberId;
        member.Belong = id;
        member.IType = kind;
        member.Sort = sort++;
        member.Enable = 1;
        CDBGroup::AddGroup(member);
    }
    return id;
}

std::vector<Group_s> AddressBookTest::Members(int groupId)
{
    std::vector<Group_s> all;
    CDBGroup::GetGroupAll(all);
    std::vector<Group_s> members;
    for (const Group_s& row : all)
        if (row.Belong == groupId && row.IType != 10)
            members.push_back(row);
    return members;
}
