// Arbitrary bodies of the log-on reply (130) received by the connection while the log-on dialog
// waits for it: the connection hands a copy to the dialog, which reads the required client
// version and the result itself and hands a success on to the library, then saves the account.
// The dialog has sent the log-on of "alice" as the user does (its database open), on a connection
// closed since, so that what a success asks of the server goes nowhere; nobody is logged on before
// each input; every message box is answered OK (so a reply that asks for a newer client never
// starts the update program). The dialog ends with OK exactly when the reply logged somebody on,
// only a reply whose result byte is a success code does, and the account sent is then among the
// saved ones. Any read outside a buffer, leak or crash is a finding.
#include "CClientSocket.h"
#include "CDlgLogIn.h"
#include "CPreferences.h"
#include "CServer.h"
#include "FuzzCheck.h"
#include "FuzzConnection.h"
#include "FuzzWidgetProcess.h"
#include "LazyLibrary.h"
#include "Linkwork.h"
#include "Packet.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSettings>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

CDlgLogIn* g_pDialog = nullptr;

// The results the dialog refuses (2 to 4, 14 to 17) or asks about (18, a newer client required)
// itself: every other one is a success the library reads the user from.
bool IsSuccessCode(uint8_t result)
{
    switch (result) {
    case 2: case 3: case 4: case 14: case 15: case 16: case 17: case 18:
        return false;
    default:
        return true;
    }
}

void Feed(const uint8_t* body, size_t size)
{
    static CClientSocket connection;
    Packet reply(130, static_cast<unsigned int>(size), 0xF3, false);
    if (size > 0)
        std::memcpy(reply.pBuffer, body, size);
    CServer::m_bLogin = false;
    g_pDialog->setResult(0);
    check(connection.PacketReceived(&reply));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString home = StartWidgetFuzzProcess(argc, argv);
    // The saved accounts a log-on writes stay in the run's own folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/config"));
    LazyLibrary::SetModuleFolder(QStringLiteral(TOVIFAX_BUILT_MODULES));
    // The first read of the settings says which language was chosen; that is not the log-on.
    GetPreferences();
    TakeShownBoxes();
    g_pDialog = new CDlgLogIn;
    g_pDialog->show();
    g_pDialog->grab();
    // The user's log-on: the dialog opens the account's database and sends the request.
    ConnectToSilentPeer();
    g_pDialog->findChild<QComboBox*>(QStringLiteral("1002"))->setEditText(QStringLiteral("alice"));
    g_pDialog->findChild<QLineEdit*>(QStringLiteral("1003"))->setText(QStringLiteral("password"));
    g_pDialog->OnBnClickedOk();
    // Anything said here is a log-on that did not go out.
    if (TakeShownBoxes() != 0)
        std::abort();
    CloseConnect();
    // A success, each refusal, a newer client required and an empty reply, so that what a run
    // keeps made on first use (fonts of the message texts, the user table's statements) is made
    // here and a run keeps only its own.
    const uint8_t accepted[] = {0, 0, 0, 0, 0, 2, 0, 48, 1, 7, 0, 0, 0, 0, 0, 0, 0, 49, 2, 5, 0, 0, 0,
                                'a', 'l', 'i', 'c', 'e', 0, 3, 2, 1};
    Feed(accepted, sizeof accepted);
    for (uint8_t result : {2, 3, 4, 14, 15, 16, 17, 18}) {
        const uint8_t refusal[] = {0, 0, 7, 3, result};
        Feed(refusal, sizeof refusal);
    }
    Feed(nullptr, 0);
    g_pDialog->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_pDialog->isVisible())
        g_pDialog->show();
    Feed(data, size);
    const bool accepted = g_pDialog->result() == QDialog::Accepted;
    check(accepted == CServer::m_bLogin);
    if (accepted) {
        QHash<QString, QString> accounts;
        CDlgLogIn::LoadSavedAccounts(accounts);
        check(accounts.contains(QStringLiteral("alice")));
    }
    check(!accepted || (size > 4 && IsSuccessCode(data[4])));
    return 0;
}
