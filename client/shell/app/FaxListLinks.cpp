/*
 * Connects the fax list, the main window and the dialogs through two tables of callbacks. Menu
 * commands travel from the main window's services to the list view, with a matching enabler for
 * each; requests for a folder, a subject, a search or a batch travel the other way, from the
 * list's windows table to a modal dialog. The callbacks keep no view or frame but look them up at
 * each call, and unlinking clears both tables.
 */
#include "FaxListLinks.h"

#include "CDlgFaxSearch.h"
#include "CDlgFaxSend.h"
#include "CDlgFaxTitle.h"
#include "CDlgSelFolder.h"
#include "CFaxListCommands.h"
#include "CFaxPreviewFile.h"
#include "CMainFrame.h"
#include "CToviFaxCView.h"
#include "FaxListWindows.h"
#include "MainFrameServices.h"
#include "ProgramStart.h"

#include <QFileInfo>

namespace {
constexpr int kNewFaxCommand = 32788;

// The list's commands the main window routes to it: those of the command set, print and save as.
QList<int> LinkedCommandIds()
{
    // Linking and unlinking both take their ids from here, so a command added to this list is
    // registered and removed together.
    return CFaxListCommands::CommandIds() + QList<int>{CToviFaxCView::ID_FILE_PRINT, CToviFaxCView::ID_FILE_SAVE_AS};
}
} // namespace

void LinkFaxListCommands()
{
    MainFrameServices& services = GetMainFrameServices();
    for (int id : LinkedCommandIds()) {
        services.commands.insert(id, [id](QWidget*) {
            // Without a list view the command does nothing, and the enabler below reports it as
            // disabled.
            if (CToviFaxCView* view = GetMainListView())
                view->OnCommand(id);
        });
        services.enablers.insert(id, [id] {
            const CToviFaxCView* view = GetMainListView();
            return view && view->IsCommandEnabled(id);
        });
    }
    FaxListWindows& windows = GetFaxListWindows();
    windows.selectFolder = [](QWidget* owner, int& folderId, int& topFolderId) {
        CDlgSelFolder dialog(owner);
        // The dialog callbacks here share one rule: false means cancelled, and the caller's output
        // arguments are then left untouched.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        folderId = dialog.GetFolderID();
        topFolderId = dialog.GetTopFolderID();
        return true;
    };
    windows.askSubject = [](QWidget* owner, const QString& current, QString& subject) {
        CDlgFaxTitle dialog(current, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        subject = dialog.m_strTitle;
        return true;
    };
    windows.searchFax = [](QWidget* owner, int& folderId, int& recId) {
        CDlgFaxSearch dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        folderId = dialog.m_nFolderID;
        recId = dialog.m_nRecID;
        return true;
    };
    windows.askBatch = [](QWidget* owner, FaxBatchRequest& request) {
        CDlgFaxSend dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request.orders = dialog.m_arrResult;
        request.send = dialog.m_bFaxMode;
        request.mail = dialog.m_bMailMode;
        return true;
    };
    // The image editor lies beside the client; a missing one is reported by the command.
    windows.startImageEditor = [](const QStringList& arguments) {
        const QString program = CFaxPreviewFile::ImageEditorPath();
        // The check comes first, so a missing or non-executable editor gives false without an
        // attempt to start it.
        return QFileInfo(program).isExecutable() && StartProgram(program, arguments);
    };
    windows.newFaxWithFiles = [](const QStringList& files) {
        const CToviFaxCView* view = GetMainListView();
        // The frame is found through the window that holds the list; when that is no CMainFrame,
        // the pending file list stays as it was.
        auto* frame = view ? qobject_cast<CMainFrame*>(view->window()) : nullptr;
        if (!frame)
            return;
        // Must be set before the command runs, which would otherwise start with the files of an
        // earlier call.
        g_arrCmdFiles = files;
        frame->OnCommand(kNewFaxCommand);
    };
}

void UnlinkFaxListCommands()
{
    MainFrameServices& services = GetMainFrameServices();
    for (int id : LinkedCommandIds()) {
        services.commands.remove(id);
        services.enablers.remove(id);
    }
    FaxListWindows& windows = GetFaxListWindows();
    windows.selectFolder = nullptr;
    windows.askSubject = nullptr;
    windows.searchFax = nullptr;
    windows.askBatch = nullptr;
    windows.startImageEditor = nullptr;
    windows.newFaxWithFiles = nullptr;
}
