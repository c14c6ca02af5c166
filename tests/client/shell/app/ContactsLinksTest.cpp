// The address-book windows as the program links them: the main window's commands, the replies it
// hands on, and the compose pane's recipient picker.
#include "CClientDBManager.h"
#include "CDlgSelUser.h"
#include "CEditEx.h"
#include "ContactsLinks.h"
#include "ContactsServices.h"
#include "DialogBuilder.h"
#include "MainFrameServices.h"
#include "MsgBox.h"
#include "TestModal.h"
#include "UiString.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(ContactsLinks, CommandsRepliesAndThePickerAreLinkedAndUnlinked)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("links")));
    DialogBuilder::SetTextSource(LoadUiString);
    // A message box would wait for a user who isn't there, so each is answered with IDOK at once.
    // The previous handler is kept and put back at the end, since it outlives this test.
    const MsgBox::Handler old = MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    // Held by reference, so what linking and unlinking change shows here without fetching it
    // again.
    MainFrameServices& services = GetMainFrameServices();
    LinkContactWindows();
    for (int id : {32802, 32790, 32883, 32828, 32846})
        EXPECT_TRUE(services.commands.contains(id)) << id;
    EXPECT_TRUE(services.forwardUserInfoReply && services.forwardPasswordReply && services.forwardRegisterReply);
    EXPECT_TRUE(services.offerLogOn) << "a log-on the server refused at a reconnection is offered again";
    // An assertion, because the calls below need the function to be set.
    ASSERT_TRUE(GetContactsServices().pickRecipients);

    // Cancel keeps the pane's texts, even after rows were appended; OK hands both back.
    QString recipients = QStringLiteral("甲[8001];");
    QString cc = QStringLiteral("乙[8002]");
    // The callback has to be registered before pickRecipients, which returns only after the dialog
    // is closed; it then acts as the user while the picker is open.
    OnNextModal<CDlgSelUser>([](CDlgSelUser* picker) {
        // Edit 1126 starts with the cc text passed in; 1125 is the recipients' edit.
        EXPECT_EQ(picker->findChild<CEditEx*>(QStringLiteral("1126"))->text(), QStringLiteral("乙[8002]"));
        picker->findChild<CEditEx*>(QStringLiteral("1125"))->setText(QStringLiteral("丙[8003];"));
        QTest::mouseClick(picker->findChild<QPushButton*>(QString::number(IDCANCEL)), Qt::LeftButton);
    });
    EXPECT_FALSE(GetContactsServices().pickRecipients(0, recipients, cc));
    EXPECT_EQ(recipients, QStringLiteral("甲[8001];"));
    OnNextModal<CDlgSelUser>([](CDlgSelUser* picker) {
        picker->findChild<CEditEx*>(QStringLiteral("1125"))->setText(QStringLiteral("丙[8003];"));
        QTest::mouseClick(picker->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    // OK returns true and copies both edits back: 1125 replaces the recipients, and the untouched
    // 1126 returns the cc text as it went in.
    EXPECT_TRUE(GetContactsServices().pickRecipients(1, recipients, cc));
    EXPECT_EQ(recipients, QStringLiteral("丙[8003];"));
    EXPECT_EQ(cc, QStringLiteral("乙[8002]"));

    UnlinkContactWindows();
    for (int id : {32802, 32790, 32883, 32828, 32846})
        EXPECT_FALSE(services.commands.contains(id)) << id;
    // Joined with || where the linked check used &&, so a single reply function left set fails the
    // test.
    EXPECT_FALSE(services.forwardUserInfoReply || services.forwardPasswordReply || services.forwardRegisterReply);
    EXPECT_FALSE(services.offerLogOn);
    EXPECT_FALSE(GetContactsServices().pickRecipients);
    MsgBox::setHandler(old);
    CClientDBManager::Disconnect();
}
