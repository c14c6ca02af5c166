#pragma once
// What the tests of the address-book windows stand on: a real user database of their own, message
// boxes recorded (and Yes/No answered) instead of shown, and contacts, internal users and groups
// put into the database through the table classes.
#include "FullDisk.h"
#include "Records.h"

#include <QString>
#include <QTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class AddressBookTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each recorded box as "<caption>|<text>|<flags in hexadecimal>".
    QStringList boxes;
    int yesNoAnswer = 6;  // IDYES
    // The record of a shown message of that id, with the warning icon or flags given.
    static QString Box(unsigned int textId, unsigned int flags = 0x30, unsigned int captionId = 1647);

    // Stored rows; each returns the new id.
    static int AddContact(const QString& name, const QString& fax, const QString& ext, bool isPrivate = true,
                          const QString& company = QString());
    static int AddUser(int userId, const QString& name, const QString& fax, const QString& ext = QString());
    // A group (InID = IncID) with its memberships: (id, kind) pairs in order.
    static int AddGroup(const QString& name, const std::vector<std::pair<int, int>>& members = {},
                        const QString& remark = QString());
    // The membership rows of a group, in table order.
    static std::vector<Group_s> Members(int groupId);
    // From now on the boxes are real message boxes, recorded and answered as above; the first
    // warning among them is saved as the screen of that name.
    void ShowRealBoxes(const QString& screen);

private:
    std::unique_ptr<QTimer> m_boxWatch;
};

// The same on a disk of its own, mounted before the database opens, that a test fills when it
// chooses: every write of the database is then refused for want of space.
class AddressBookFullDiskTest : public AddressBookTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<FullDisk> disk;
    // The record of the warning a refused change of the address book shows: the text of textId,
    // its %s (or, without one, a line below it) naming the full disk of the user's database.
    static QString Refused(unsigned int textId);
};
