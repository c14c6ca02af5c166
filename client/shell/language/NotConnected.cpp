/*
 * Turns the connection state into either a go-ahead or a message. A command calls
 * CanAskServerOrWarn first and proceeds on true; offline it goes through the offer stored by
 * SetLogOnOffer, otherwise through the warning box. The offer is one process-wide function, so it
 * has to be set before a command can present it; until then the plain boxes stand in.
 */
#include "NotConnected.h"

#include "AppMessageBox.h"
#include "CServer.h"
#include "Linkwork.h"
#include "UiString.h"

namespace {

constexpr unsigned int kCaption = 1647;
constexpr unsigned int IDS_CONNECT_FAILED = 1758;
constexpr unsigned int IDS_STILL_CONNECTING = 40530;
constexpr unsigned int IDS_OFFLINE_OFFER = 40628;
constexpr unsigned int IDS_QUEUED_OFFLINE = 40647;
constexpr unsigned int IDS_QUEUED_OFFLINE_OFFER = 40648;

std::function<void(QWidget*, const QString&)>& LogOnOffer()
{
    static std::function<void(QWidget*, const QString&)> offer;
    return offer;
}

} // namespace

QString NotConnectedText()
{
    return LoadUiString(IsStillConnecting() ? IDS_STILL_CONNECTING : IDS_CONNECT_FAILED);
}

void WarnNotConnected(QWidget* owner)
{
    AppMessageBox(owner, NotConnectedText(), LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
}

bool CanAskServerOrWarn(QWidget* owner)
{
    if (CServer::IsOffline()) {
        // No connection comes back by itself: only a log-on of the user's takes the client online,
        // and the command goes on once it did.
        if (!LogOnOffer()) {
            WarnNotConnected(owner);
            return false;
        }
        LogOnOffer()(owner, LoadUiString(IDS_OFFLINE_OFFER));
        // The state is read again once the offer returns: an offer that comes back before the
        // log-on is complete counts as declined, and the command stops.
        return !CServer::IsOffline() && IsConnected();
    }
    if (IsConnected())
        return true;
    WarnNotConnected(owner);
    return false;
}

void TellQueuedWhileOffline(QWidget* owner)
{
    if (!CServer::IsOffline())
        return;
    if (LogOnOffer())
        LogOnOffer()(owner, LoadUiString(IDS_QUEUED_OFFLINE_OFFER));
    else
        AppMessageBox(owner, LoadUiString(IDS_QUEUED_OFFLINE), LoadUiString(kCaption), MB_OK | MB_ICONINFORMATION);
}

void SetLogOnOffer(std::function<void(QWidget* owner, const QString& text)> offer)
{
    LogOnOffer() = std::move(offer);
}
