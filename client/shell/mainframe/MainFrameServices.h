#pragma once
// The windows of the later parts of the client (folder tree, fax list, preview, compose and
// approval windows, address book and user dialogs, channel status) as the main window reaches
// them: each part fills in its entries when it is built. An entry left empty means that part does
// not exist in this build: its pane stays empty and the commands that would open it are disabled.
#include "WndMessages.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class CAlertPopup;
class Packet;
class QWidget;

struct MainFrameServices {
    // Panes made as children of parent: the fax bar (folder tree) of the left bar, the fax list
    // (splitter row 1) and the page preview (row 2).
    std::function<QWidget*(QWidget* parent)> createFaxBar;
    std::function<QWidget*(QWidget* parent)> createListView;
    std::function<QWidget*(QWidget* parent)> createPreview;
    // Closes the fax shown in the main preview and shows it again; false when it cannot be shown.
    std::function<bool()> reloadPreview;
    // The new-fax pop-up owned by owner.
    std::function<std::unique_ptr<CAlertPopup>(QWidget* owner)> createAlert;
    // Replies the library hands to the main window for the approval, user-information, password
    // and registration windows that asked (valid during the call), with the window that asked (0:
    // none did; a closed one's handle is stale).
    std::function<void(const Packet*, WndHandle asker)> forwardAuditCheckReply;
    std::function<void(const Packet*, WndHandle asker)> forwardUserInfoReply;
    std::function<void(const Packet*, WndHandle asker)> forwardPasswordReply;
    std::function<void(const Packet*, WndHandle asker)> forwardRegisterReply;
    // The server refused the log-on a connect sent again for the user (its result byte), who is
    // offline now: tells why and offers to log on again, over owner.
    std::function<void(QWidget* owner, int result)> offerLogOn;
    // Sends WM_CLOSE to every open compose, then reading, then approval window; false, with the
    // windows after it left open, when a compose window kept itself open.
    std::function<bool()> closeOtherWindows;
    // Redraws every open compose, approval and reading window (the look changed).
    std::function<void()> redrawOtherWindows;
    // The library stored a channel's new state: the channel status dialog, when it exists and is
    // shown, reads the channel table again.
    std::function<void()> refreshChannels;
    // A compose window is open: hands it a file (and raises it); false when none is open.
    std::function<bool(const QString& file)> addFileToOpenCompose;
    // The number and subject that came with them, to the window that took the files: the number
    // joins its recipients, the subject becomes its subject; false when no window is open.
    std::function<bool(const QString& number, const QString& subject)> addressOpenCompose;
    // Commands of the menus that other parts handle, by command id (the application's help
    // commands; new folder, contact and group, address book, user information, password, seal
    // generator, channel status, new fax... once their windows exist): run with the main window
    // as owner. A command in neither map nor handled by the main window itself is disabled.
    QMap<int, std::function<void(QWidget* owner)>> commands;
    // Enabling rules of those commands; a command without a rule is enabled.
    QMap<int, std::function<bool()>> enablers;
};

MainFrameServices& GetMainFrameServices();
