/*
 * Holds the main window's folder bar, fax list and preview together and carries a folder selection
 * from the tree to the other two. The constructor only registers factories; the panes come into
 * being when the main window calls them, and Attach then publishes this object as folder host and
 * the list as main view. The panes are held by QPointer, which turns null when a widget is
 * destroyed, so the methods check for a missing pane before using it. Detach withdraws what Attach
 * published, and the destructor also clears the registered services.
 */
#include "MainWindowPanes.h"

#include "ApprovalLinks.h"
#include "CFaxManager.h"
#include "ChannelStatusLink.h"
#include "Linkwork.h"
#include "CFaxPreview.h"
#include "FaxListLinks.h"
#include "MainFrameRules.h"
#include "MainFrameServices.h"
#include "PreviewLinks.h"
#include "TreeItemData.h"
#include "UiString.h"
#include "WidgetWnd.h"

namespace {
// The fax folder lists the faxes received and those whose reception failed together.
constexpr int kFaxFolder = 2;
constexpr int kReceivedFolder = 4;
constexpr int kReceiveFailedFolder = 5;
} // namespace

MainWindowPanes::MainWindowPanes()
{
    MainFrameServices& services = GetMainFrameServices();
    services.createFaxBar = [this](QWidget* parent) -> QWidget* {
        m_pFaxBar = new CFaxBar(parent);
        // This connection drives the list: a selection change in the tree ends in
        // OnRefreshFolderList, which ShowRecord relies on as well.
        connect(m_pFaxBar->Tree(), &CFaxTree::FolderSelChanged, this, &MainWindowPanes::OnRefreshFolderList);
        return m_pFaxBar;
    };
    services.createListView = [this](QWidget* parent) -> QWidget* {
        m_pListView = new CToviFaxCView(parent);
        // The library asks the list, by its handle, to take the new user, seal and contact lists.
        m_hListView = m_pListView->Handle();
        return m_pListView;
    };
    services.createPreview = [this](QWidget* parent) -> QWidget* {
        // The main window's preview carries the reading toolbar, not the compose one.
        g_bComposePreview = false;
        m_pPreview = new CFaxPreviewFrame(parent);
        return m_pPreview;
    };
    services.reloadPreview = [this] {
        if (!m_pPreview)
            return false;
        // The open fax is closed before it is loaded again; without a preview the service answers
        // false.
        m_pPreview->CloseFax();
        return m_pPreview->ReloadFax();
    };
    LinkFaxListCommands();
    LinkPreviewDialogs();
    LinkApprovalWindows();
    LinkChannelStatus();
}

MainWindowPanes::~MainWindowPanes()
{
    Detach();
    MainFrameServices& services = GetMainFrameServices();
    // These callbacks captured this object, so they have to be emptied before it goes; a later
    // call would reach a destroyed object.
    services.createFaxBar = nullptr;
    services.createListView = nullptr;
    services.createPreview = nullptr;
    services.reloadPreview = nullptr;
    UnlinkFaxListCommands();
    UnlinkPreviewDialogs();
    UnlinkApprovalWindows();
    UnlinkChannelStatus();
}

bool MainWindowPanes::Attach()
{
    // Nothing is published unless all three panes exist, so a failed Attach leaves the current
    // host and main view alone.
    if (!m_pFaxBar || !m_pListView || !m_pPreview)
        return false;
    SetFaxFolderHost(this);
    SetMainViewWnd(m_hListView);
    m_bAttached = true;
    return true;
}

void MainWindowPanes::Detach()
{
    // The host is cleared only if it is still this object, so a host set later by someone else
    // stays in place.
    if (m_bAttached && GetFaxFolderHost() == this)
        SetFaxFolderHost(nullptr);
    if (m_bAttached)
        SetMainViewWnd(0);
    // Makes a second Detach do nothing, as when the destructor runs after an explicit call.
    m_bAttached = false;
}

void MainWindowPanes::OnRefreshFolderList()
{
    if (!m_pFaxBar)
        return;
    const QModelIndex selected = m_pFaxBar->Tree()->currentIndex();
    // With no folder selected, the list and the preview keep what they show.
    if (!selected.isValid())
        return;
    const int folderId = TreeGetItemData(selected);
    const int topFolder = TreeGetTopItemData(selected);
    if (!m_pListView || !m_pPreview)
        return;
    // Closed before the list is refilled, so the preview does not go on showing a fax from the
    // folder just left.
    m_pPreview->CloseFax();
    if (folderId == kFaxFolder) {
        // Folder 2 is shown as the sum of folders 4, 5 and 2. Only the first call passes true, as
        // does the single-folder case below; the other two pass false, so their faxes join those
        // already listed.
        CFaxManager::FillList(m_pListView, kReceivedFolder, true);
        CFaxManager::FillList(m_pListView, kReceiveFailedFolder, false);
        // Faxes pasted or moved into the fax folder itself show here as well: listed nowhere
        // else, they would be lost to sight.
        CFaxManager::FillList(m_pListView, kFaxFolder, false);
    } else {
        CFaxManager::FillList(m_pListView, folderId, true);
    }
    // The columns depend on the top folder as well as on the folder itself; pages and seal share
    // one flag and so are hidden or shown together.
    const FolderListColumns columns = FolderListColumnsOf(topFolder, folderId);
    m_pListView->setColumnHidden(COL_SENTCOUNT, columns.hideSentCount);
    m_pListView->setColumnHidden(COL_PAGES, columns.hidePagesAndSeal);
    m_pListView->setColumnHidden(COL_BADGE, columns.hidePagesAndSeal);
    m_pListView->Model()->SetHeading(COL_SENDTIME, LoadUiString(columns.timeHeading));
}

int MainWindowPanes::GetSelectedFolderID() const
{
    return m_pFaxBar ? m_pFaxBar->Tree()->GetSelectedFolderID() : 0;
}

QString MainWindowPanes::GetFolderItemText(int folderId) const
{
    return m_pFaxBar ? m_pFaxBar->Tree()->GetFolderItemText(folderId) : QString();
}

void MainWindowPanes::SetFolderItem(int folderId, const QString& caption, bool bold)
{
    if (m_pFaxBar)
        m_pFaxBar->Tree()->SetFolderItem(folderId, caption, bold);
}

const QAbstractItemModel* MainWindowPanes::FolderTreeModel() const
{
    return m_pFaxBar ? m_pFaxBar->Tree()->model() : nullptr;
}

bool MainWindowPanes::HasPreview() const
{
    return m_pPreview != nullptr;
}

FaxPreviewResult MainWindowPanes::PreviewFax(const QString& storePath, int faxId)
{
    if (!m_pPreview)
        return FaxPreviewResult::Unreadable;
    // The previous fax is closed first, so a failed open does not leave it on show under the new
    // selection.
    m_pPreview->CloseFax();
    if (m_pPreview->OpenFax(storePath, faxId, false))
        return FaxPreviewResult::Shown;
    // The open failed, and the preview is asked why: lack of room is reported ahead of a missing
    // part, and anything else counts as unreadable.
    const CFaxPreview* preview = m_pPreview->GetPreview();
    if (preview && preview->NoRoom())
        return FaxPreviewResult::NoRoom;
    return preview && preview->PartMissing() ? FaxPreviewResult::PartMissing : FaxPreviewResult::Unreadable;
}

void MainWindowPanes::ClosePreview()
{
    if (m_pPreview)
        m_pPreview->CloseFax();
}

bool MainWindowPanes::PreviewShowsAudio() const
{
    return m_pPreview && m_pPreview->GetPreview() && m_pPreview->GetPreview()->m_bAudio;
}

void MainWindowPanes::ShowRecord(int folderId, int recId)
{
    if (!m_pFaxBar || !m_pListView)
        return;
    CFaxTree* tree = m_pFaxBar->Tree();
    QTreeWidgetItem* item = tree->FindFolderItem(folderId);
    if (!item)
        return;
    // A change of the tree's selection refills the list; the folder shown already is refilled too.
    if (tree->currentItem() == item)
        OnRefreshFolderList();
    else
        tree->setCurrentItem(item);
    // The row can be looked up only now, after the refill above; a record that is not in the list
    // gives a negative row, and the folder stays shown without a new selection.
    const int row = m_pListView->FindRowByRecID(recId);
    if (row < 0)
        return;
    m_pListView->selectRow(row);
    m_pListView->scrollTo(m_pListView->Model()->index(row, 0));
    m_pListView->setFocus();
}

QString MainWindowPanes::PreviewFilePath() const
{
    return m_pPreview ? m_pPreview->GetPreview()->GetFilePath() : QString();
}

int MainWindowPanes::PreviewPageCount() const
{
    return m_pPreview ? m_pPreview->GetPreview()->m_nPageCount : 0;
}
