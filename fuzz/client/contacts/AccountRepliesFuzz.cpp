// Arbitrary reply bodies of opcodes 133, 134 and 162 (chosen by the first byte) handed, as the main
// window hands them, to an open user-information dialog, password dialog and registration form,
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
#include "MsgBox.h"
#include "Packet.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QTemporaryDir home;
    qputenv("TOVIFAX_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    CClientDBManager::ConnectDB(QStringLiteral("alice"));
    UserInfo_s user = LoggedOnUser();
    CDBUser::AddLocalUser(user);
    static Dialogs dialogs;
    g_pDialogs = &dialogs;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CServer::SetUserInfo(LoggedOnUser(), true);
    static const unsigned char kOpcodes[] = {133, 134, 162};
    const unsigned char opcode = kOpcodes[data[0] % 3];
    auto reply = std::make_unique<Packet>(opcode, static_cast<unsigned int>(size - 1), 0xF3, false);
    if (size > 1)
        std::memcpy(reply->pBuffer, data + 1, size - 1);
    switch (opcode) {
    case 133:
        CDlgUserInfo::ForwardReply(reply.get());
        break;
    case 134:
        CDlgChangePW::ForwardReply(reply.get());
        break;
    default:
        CDlgRegister::ForwardReply(reply.get());
        break;
    }
    check(CServer::GetUserInfo().SUserID == 7);
    return 0;
}
