#pragma once
// The main window's part with a real preview, which says why a fax was not shown as the main
// window's does: no room for its readable copy, a missing part of the installation, or damage.
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CPreferences.h"
#include "CServer.h"
#include "FaxListFixture.h"

#include <QCoreApplication>

class PreviewFolderHost : public FakeFolderHost {
public:
    CFaxPreviewFrame frame;
    FaxPreviewResult PreviewFax(const QString& storePath, int faxId) override
    {
        previewed.push_back(storePath);
        frame.CloseFax();
        if (frame.OpenFax(storePath, faxId, false))
            return FaxPreviewResult::Shown;
        if (frame.GetPreview()->NoRoom())
            return FaxPreviewResult::NoRoom;
        return frame.GetPreview()->PartMissing() ? FaxPreviewResult::PartMissing : FaxPreviewResult::Unreadable;
    }

    // Stands in as the main window's part, folder chosen, for the logged-on user "reader" (id 3).
    void InstallFor(int folder)
    {
        BuildTree();
        selected = folder;
        SetFaxFolderHost(this);
        // No language folder beside the tests: the default-language notice is not what is tested.
        GetPreferences();
        UserInfo_s user;
        user.SUserID = 3;
        user.LoginID = QStringLiteral("reader");
        CServer::SetUserInfo(user, true);
        g_bComposePreview = false;
        frame.resize(700, 560);
    }
};

// Selects the record's row alone, as a click does, and lets what it queued (a report) be shown.
inline void ClickRow(CToviFaxCView& view, int recId)
{
    view.clearSelection();
    view.selectRow(view.FindRowByRecID(recId));
    QCoreApplication::processEvents();
}
