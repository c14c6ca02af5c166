// Arbitrary reply bodies of opcodes 133, 134 and 162 (chosen by the first byte) handed, as the main
// window hands them, to the user-information dialog, password dialog and registration form that asked,
// with the logged-on user 7 and a user database. A refused or damaged reply must leave the
// logged-on user as it was; an accepted one may only replace it by user 7. Any read outside a
// buffer, leak or crash is a finding.
#include "CClientDBManager.h"
#include "CDBUser.h"
#include "CDlgChangePW.h"
#include "CDlgRegister.h"
#include "CDlgUserInfo.h"
#include "CServer.h"
#include "DialogBuilder.h"
#include "FuzzCheck.h"
#include "FuzzWidgetProcess.h"
#include "Packet.h"
#include "WidgetWnd.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

UserInfo_s LoggedOnUser()
{
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = QStringLiteral("alice");
    user.SUserName = QStringLiteral("Alice");
    return user;
}

struct Dialogs {
    CDlgUserInfo userInfo;
    CDlgChangePW password{7, QString()};
    CDlgRegister registration;
};
Dialogs* g_pDialogs = nullptr;

void Feed(unsigned char opcode, const uint8_t* body, size_t size)
{
    auto reply = std::make_unique<Packet>(opcode, static_cast<unsigned int>(size), 0xF3, false);
    if (size > 0)
        std::memcpy(reply->pBuffer, body, size);
    CServer::SetUserInfo(LoggedOnUser(), true);
    switch (opcode) {
    case 133:
        CDlgUserInfo::ForwardReply(reply.get(), WidgetWnd(&g_pDialogs->userInfo));
        break;
    case 134:
        CDlgChangePW::ForwardReply(reply.get(), WidgetWnd(&g_pDialogs->password));
        break;
    default:
        CDlgRegister::ForwardReply(reply.get(), WidgetWnd(&g_pDialogs->registration));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartWidgetFuzzProcess(argc, argv);
    CClientDBManager::ConnectDB(QStringLiteral("alice"));
    UserInfo_s user = LoggedOnUser();
    CDBUser::AddLocalUser(user);
    g_pDialogs = new Dialogs;
    Dialogs& dialogs = *g_pDialogs;
    // Fonts, layouts and the database's statements are made once, on first use; that happens
    // here, so that what a run keeps is only ever its own.
    for (QWidget* dialog : {static_cast<QWidget*>(&dialogs.userInfo), static_cast<QWidget*>(&dialogs.password),
                            static_cast<QWidget*>(&dialogs.registration)}) {
        dialog->show();
        dialog->grab();
    }
    // Accepted replies (user 7 with one text tag), refusals and an empty one, for each opcode.
    const uint8_t accepted[] = {0, 2, 0, 48, 1, 7, 0, 0, 0, 0, 0, 0, 0, 51, 2, 1, 0, 0, 0, 'A'};
    const uint8_t refusals[] = {5, 6, 9, 10};
    for (unsigned char opcode : {133, 134, 162}) {
        Feed(opcode, accepted, sizeof accepted);
        for (uint8_t refusal : refusals)
            Feed(opcode, &refusal, 1);
        Feed(opcode, nullptr, 0);
    }
    for (QWidget* dialog : {static_cast<QWidget*>(&dialogs.userInfo), static_cast<QWidget*>(&dialogs.password),
                            static_cast<QWidget*>(&dialogs.registration)})
        dialog->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const unsigned char kOpcodes[] = {133, 134, 162};
    Feed(kOpcodes[data[0] % 3], data + 1, size - 1);
    check(CServer::GetUserInfo().SUserID == 7);
    return 0;
}
