/*
 * Runs Freshen from start to end: leftovers of earlier runs are settled, the command line becomes
 * one request byte, and the connected socket goes to the dialog, which receives and applies the
 * package. Recovery comes before the request code is looked at, so it also happens when nothing is
 * requested. The exit code is 0 on every path.
 */
#include "CFreshenApp.h"

#include "CFreshenDlg.h"
#include "CUpdateJournal.h"
#include "FreshenApply.h"
#include "CommonPaths.h"
#include "FreshenStringTable.h"
#include "UdtErrorText.h"
#include "UpdatePackages.h"
#include "UpdateSettings.h"

#include <QMessageBox>

#include <cstdlib>
#include <netdb.h>

// The first argument, the program's own name, is skipped. "300" gives 300 & 0xFF = 44, "-1" gives
// 0xFF just as no argument does, and a text without a leading number gives 0.
unsigned char CFreshenApp::RequestCode(const QStringList& arguments)
{
    const QString line = arguments.mid(1).join(QLatin1Char(' '));
    if (line.isEmpty())
        return 0xFF;
    return static_cast<unsigned char>(std::atoi(line.toLocal8Bit().constData()) & 0xFF);
}

unsigned int CFreshenApp::ConnectAndRequest(const QString& host, int port, unsigned char code, UDTSOCKET& socket, QString& message)
{
    socket = UDT::socket(AF_INET, SOCK_STREAM, 0);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    // The tests run from left to right: an empty host never reaches getaddrinfo, and in all three
    // cases there is no address list to free.
    if (host.isEmpty() || socket == UDT::INVALID_SOCK || getaddrinfo(host.toLocal8Bit().constData(), service.constData(), &hints, &found) != 0) {
        message = FreshenStringTable().text(102);
        if (socket != UDT::INVALID_SOCK)
            UDT::close(socket);
        return 102;
    }
    // Only the first address found is tried; the list isn't needed after that.
    const int connected = UDT::connect(socket, found->ai_addr, int(found->ai_addrlen));
    freeaddrinfo(found);
    if (connected == UDT::ERROR) {
        message = UdtErrorMessage(103);
        UDT::close(socket);
        return 103;
    }
    const char byte = char(code);
    if (UDT::send(socket, &byte, 1, 0) != 1) {
        message = UdtErrorMessage(104);
        UDT::close(socket);
        return 104;
    }
    return 0;
}

void CFreshenApp::ShowMessage(const QString& text)
{
    QMessageBox::warning(nullptr, QStringLiteral("Freshen"), text);
}

int CFreshenApp::InitInstance(const QStringList& arguments)
{
    // A package that an earlier run left (it was killed while it received or applied one) goes.
    UpdatePackages::RemoveLeftPackages();
    // Whatever the request, an update that was stopped half way is put back first; while that
    // cannot be done, no other update could be applied either.
    const CUpdateJournal::Outcome recovered = CUpdateJournal::RecoverProgramDir(GetModuleDir());
    if (!recovered.ok) {
        ShowMessage(CUpdateJournal::NotRestoredText(FreshenStringTable().text(FreshenApply::kEarlierNotRestored), recovered));
        return 0;
    }
    const unsigned char code = RequestCode(arguments);
    // Codes 128 to 255 are negative as a signed byte: 0xFF is -1, so a start without arguments
    // ends here, before UDT is started.
    if (static_cast<signed char>(code) < 0)
        return 0;
    UDT::startup();
    UDTSOCKET socket = UDT::INVALID_SOCK;
    QString message;
    // On failure the socket is closed already, so only the library is left to clean up.
    if (ConnectAndRequest(UpdateSettings::ServerAddress(), UpdateSettings::UpdatePort(), code, socket, message) != 0) {
        ShowMessage(message);
        UDT::cleanup();
        return 0;
    }
    {
        // The inner block destroys the dialog, and with it stops the worker that uses the socket,
        // before UDT is shut down.
        CFreshenDlg dialog(socket, GetModuleDir());
        dialog.exec();
    }
    // The dialog closes the socket itself when it stops a running worker. After a refused size no
    // worker was started, and the socket is still open here.
    UDT::close(socket);
    UDT::cleanup();
    return 0;
}
