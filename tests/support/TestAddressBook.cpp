/*
 * Opens a database named after the running test, replaces message boxes with a recorder and fills
 * the tables through the same classes the program uses. Recorded boxes and the expected strings
 * from Box and Refused share one format, so tests compare them as text. ShowRealBoxes swaps the
 * recorder for real boxes that a timer answers, with the same records. The full-disk variant wraps
 * all this in a mounted disk that must outlive the database connection.
 */
#include "TestAddressBook.h"

#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDBUser.h"
#include "DialogBuilder.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "UiString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QFileInfo>

void AddressBookTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name())));
    DialogBuilder::SetTextSource(LoadUiString);
    MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
        boxes.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags, 16));
        // The mask keeps only the button kind: flags 0x24 leave 4, a Yes/No box, which gets
        // yesNoAnswer, while 0x30 leaves 0 and gets IDOK.
        return (flags & MB_TYPEMASK) == MB_YESNO ? yesNoAnswer : IDOK;
    });
}

void AddressBookTest::TearDown()
{
    // The timer goes first, since its callback uses this fixture.
    m_boxWatch.reset();
    MsgBox::setHandler(nullptr);
    CClientDBManager::Disconnect();
}

// Builds the expected record from the text ids. A %d in the text becomes 20, so a test of a
// counted message has to produce that number; the default flags end the record in "|30".
QString AddressBookTest::Box(unsigned int textId, unsigned int flags, unsigned int captionId)
{
    return LoadUiString(captionId) + QLatin1Char('|') + LoadUiString(textId).replace(QLatin1String("%d"), QStringLiteral("20"))
           + QLatin1Char('|') + QString::number(flags, 16);
}

void AddressBookTest::ShowRealBoxes(const QString& screen)
{
    MsgBox::setHandler(nullptr);
    InstallAppMessageBox();
    m_boxWatch = std::make_unique<QTimer>();
    m_boxWatch->setInterval(10);
    // A modal box holds the test inside its own event loop, where timers still fire, so a timer
    // can find and answer it. The saved flag lives in the callback and lasts from one tick to the
    // next.
    QObject::connect(m_boxWatch.get(), &QTimer::timeout, [this, screen, saved = false]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool question = box->button(QMessageBox::Yes) != nullptr;
        // Flags are rebuilt from the buttons and the icon to match the recorder's format: an OK
        // button with the warning icon gives 30.
        const unsigned int flags = (question ? MB_YESNO : MB_OK)
                                   | (box->icon() == QMessageBox::Question ? MB_ICONQUESTION
                                      : box->icon() == QMessageBox::Warning ? MB_ICONWARNING : 0);
        boxes.append(box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') + QString::number(flags, 16));
        // Questions are not pictured. A failed save leaves the flag false, so the next box with an
        // OK button is tried.
        if (!question && !saved)
            saved = SaveScreen(box, screen);
        // A box without a Yes button is closed with OK; a question follows yesNoAnswer, and any
        // value but IDYES presses No.
        box->button(!question ? QMessageBox::Ok : yesNoAnswer == IDYES ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    m_boxWatch->start();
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
    // A public contact's id comes from the length of its name: "Alice" gives 905, and names of
    // equal length share an id. Private contacts have 0.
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

// The group goes in under a temporary negative InID between -1999 and -1000, then is updated to
// its real id. Members follow, because their Belong needs that id.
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
    // Sort counts up from 0 in list order, so the order of the pairs is the order of the members.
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
    // Type 10 marks a group's own row, so it is left out even if its Belong matches.
    for (const Group_s& row : all)
        if (row.Belong == groupId && row.IType != 10)
            members.push_back(row);
    return members;
}

void AddressBookFullDiskTest::SetUp()
{
    // The base SetUp runs only after the mount is confirmed; otherwise the database would open on
    // the ordinary disk and filling this one would prove nothing.
    disk = std::make_unique<FullDisk>(qEnvironmentVariable("TOVIFAX_HOME"));
    ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
    AddressBookTest::SetUp();
}

void AddressBookFullDiskTest::TearDown()
{
    // The database closes before the disk is released, the reverse of SetUp, so its connection is
    // not left open on a disk that is going away.
    AddressBookTest::TearDown();
    disk.reset();
}

QString AddressBookFullDiskTest::Refused(unsigned int textId)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(CClientDBManager::m_strDBPath).absolutePath());
    const QString reason = QStringLiteral("“%1”所在的磁盘空间不足").arg(folder);
    QString text = LoadUiString(textId);
    // A text such as "A %s B" takes the reason in the middle; one without %s gets it on a new line
    // after the "原因：" label.
    text = text.contains(QLatin1String("%s")) ? text.replace(QLatin1String("%s"), reason)
                                              : text + QStringLiteral("\n原因：") + reason;
    return LoadUiString(1647) + QLatin1Char('|') + text + QStringLiteral("|30");
}
