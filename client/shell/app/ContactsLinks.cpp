/*
 * Puts the address-book and account dialogs behind callbacks in the main window's and the contacts
 * services. Linking only stores the callbacks; a command's dialog is created on the stack when the
 * command runs and is gone once exec returns. Library replies and log-on offers go to functions of
 * the dialog classes that need no dialog object here. Unlinking empties the same slots.
 */
#include "ContactsLinks.h"

#include "CDlgAddressBook.h"
#include "CDlgChangePW.h"
#include "CDlgContact.h"
#include "CDlgGroup.h"
#include "CDlgLogIn.h"
#include "CDlgRegister.h"
#include "CDlgSelUser.h"
#include "CDlgUserInfo.h"
#include "CServer.h"
#include "ContactsServices.h"
#include "MainFrameServices.h"
#include "NotConnected.h"

namespace {

enum {
    ID_NEW_CONTACT = 32790,
    ID_ADDRESS_BOOK = 32802,
    ID_USER_INFO = 32828,
    ID_CHANGE_PASSWORD = 32846,
    ID_NEW_GROUP = 32883,
};

// Unlinking walks this list, so an id linked below must stand here too, or its handler would stay
// registered.
const int kCommands[] = {ID_NEW_CONTACT, ID_ADDRESS_BOOK, ID_USER_INFO, ID_CHANGE_PASSWORD, ID_NEW_GROUP};

} // namespace

void LinkContactWindows()
{
    // Each window runs modally without a parent, as the address book always has.
    MainFrameServices& services = GetMainFrameServices();
    services.commands.insert(ID_ADDRESS_BOOK, [](QWidget*) {
        CDlgAddressBook dialog;
        dialog.exec();
    });
    services.commands.insert(ID_NEW_CONTACT, [](QWidget*) {
        CDlgContact dialog(-1, true, true);
        dialog.exec();
    });
    services.commands.insert(ID_NEW_GROUP, [](QWidget*) {
        CDlgGroup dialog(-1, true);
        dialog.exec();
    });
    services.commands.insert(ID_USER_INFO, [](QWidget*) {
        CDlgUserInfo dialog;
        dialog.exec();
    });
    services.commands.insert(ID_CHANGE_PASSWORD, [](QWidget*) {
        // Read when the command runs, not when it is linked, so the dialog gets the user id and
        // password held at that moment.
        const UserInfo_s user = CServer::GetUserInfo();
        CDlgChangePW dialog(user.SUserID, user.SPassWord);
        dialog.exec();
    });
    services.forwardUserInfoReply = CDlgUserInfo::ForwardReply;
    services.forwardPasswordReply = CDlgChangePW::ForwardReply;
    services.forwardRegisterReply = CDlgRegister::ForwardReply;
    services.offerLogOn = CDlgLogIn::OfferLogOnAgain;
    SetLogOnOffer(CDlgLogIn::OfferLogOnOffline);
    // The caller's texts go into the dialog before it opens and are replaced only on acceptance;
    // after a cancel both still hold what was passed in.
    GetContactsServices().pickRecipients = [](int target, QString& recipients, QString& cc) {
        CDlgSelUser dialog(target);
        dialog.m_strRecipients = recipients;
        dialog.m_strCC = cc;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        recipients = dialog.m_strRecipients;
        cc = dialog.m_strCC;
        return true;
    };
}

void UnlinkContactWindows()
{
    MainFrameServices& services = GetMainFrameServices();
    for (int id : kCommands)
        services.commands.remove(id);
    services.forwardUserInfoReply = nullptr;
    services.forwardPasswordReply = nullptr;
    services.forwardRegisterReply = nullptr;
    services.offerLogOn = nullptr;
    SetLogOnOffer(nullptr);
    GetContactsServices().pickRecipients = nullptr;
}
