#include "NotConnected.h"

#include "AppMessageBox.h"
#include "Linkwork.h"
#include "UiString.h"

namespace {

constexpr unsigned int kCaption = 1647;
constexpr unsigned int IDS_CONNECT_FAILED = 1758;
constexpr unsigned int IDS_STILL_CONNECTING = 40530;

} // namespace

QString NotConnectedText()
{
    return LoadUiString(IsStillConnecting() ? IDS_STILL_CONNECTING : IDS_CONNECT_FAILED);
}

void WarnNotConnected(QWidget* owner)
{
    AppMessageBox(owner, NotConnectedText(), LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
}
