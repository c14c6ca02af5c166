#include "ChannelStatusLink.h"

#include "CDlgChStatus.h"
#include "MainFrameServices.h"

#include <QPointer>

namespace {

// The status bar's channel pane, whose double click is the channel command.
constexpr int kChannelCommand = 199;

QPointer<CDlgChStatus> g_pDlgChStatus;

} // namespace

void LinkChannelStatus()
{
    MainFrameServices& services = GetMainFrameServices();
    services.commands.insert(kChannelCommand, [](QWidget* owner) {
        // Owned by the main window, the dialog goes with it.
        if (!g_pDlgChStatus)
            g_pDlgChStatus = new CDlgChStatus(owner);
        g_pDlgChStatus->setVisible(!g_pDlgChStatus->isVisible());
    });
    services.refreshChannels = [] {
        if (g_pDlgChStatus)
            g_pDlgChStatus->RefreshChannels(false);
    };
}

void UnlinkChannelStatus()
{
    MainFrameServices& services = GetMainFrameServices();
    services.commands.remove(kChannelCommand);
    services.refreshChannels = nullptr;
    delete g_pDlgChStatus.data();
}
