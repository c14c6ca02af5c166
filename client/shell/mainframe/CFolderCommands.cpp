#include "CFolderCommands.h"

#include "AppMessageBox.h"
#include "CChangeRun.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDlgNewFolder.h"
#include "CDlgRename.h"
#include "CDlgSelFolder.h"
#include "CFaxManager.h"
#include "CFaxTree.h"
#include "CToviFaxCView.h"
#include "DatabaseRefusal.h"
#include "SystemFolders.h"
#include "TreeItemData.h"

#include <set>

namespace {

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_DELETE_FOLDER_ASK = 1668,
    IDS_NO_SOURCE = 1669,
    IDS_SAME_FOLDER = 1670,
    IDS_MOVE_TO_JUNK = 1671,
    IDS_COPY_TO_JUNK = 1672,
    IDS_MOVE_NOT_THERE = 1673,
    IDS_COPY_NOT_THERE = 1674,
};

void Warn(QWidget* owner, unsigned int textId)
{
    AppMessageBox(owner, textId, IDS_CAPTION, MB_OK | MB_ICONWARNING);
}

// The folders a user picks as the target of a move or copy, from the selected source folder.
struct Target {
    int source = 0;
    int sourceTop = 0;
    int folder = 0;
    int top = 0;
};

// The source (the tree's selection) and the target (from the folder picker); false when there is
// no source (said by 1669) or the picker was cancelled.
bool PickTarget(CFaxTree* tree, QWidget* owner, Target& target)
{
    const QModelIndex selected = tree ? tree->currentIndex() : QModelIndex();
    if (!selected.isValid()) {
        Warn(owner, IDS_NO_SOURCE);
        return false;
    }
    target.source = TreeGetItemData(selected);
    target.sourceTop = TreeGetTopItemData(selected);
    CDlgSelFolder picker(owner);
    if (picker.exec() != QDialog::Accepted)
        return false;
    target.folder = picker.GetFolderID();
    target.top = picker.GetTopFolderID();
    return true;
}

// The target refused with a message; 0 when it is allowed. Only inbox faxes may become junk, and
// nothing is filed into the fax hall, approval flow, outbox or voice messages.
unsigned int TargetRefusal(const Target& target, unsigned int toJunk, unsigned int notThere)
{
    if (target.folder == SystemFolder::Junk && target.sourceTop != SystemFolder::Inbox)
        return toJunk;
    if (!SystemFolder::TakesFiledFaxes(target.folder, target.top))
        return notThere;
    return 0;
}

} // namespace

bool CFolderCommands::CanEditFolder(bool selected, int folderId)
{
    return selected && folderId != 0 && (folderId < 1 || folderId > SystemFolder::Last);
}

bool CFolderCommands::CanMoveFolderFaxes(bool selected, int topFolderId)
{
    return !selected || !SystemFolder::IsServerBranch(topFolderId);
}

void CFolderCommands::NewFolder(CFaxTree* tree, QWidget* owner)
{
    CDlgNewFolder dialog(tree ? tree->GetSelectedFolderID() : 0, owner);
    dialog.exec();
}

void CFolderCommands::DeleteFolder(CFaxTree* tree, QWidget* owner)
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    const QModelIndex selected = tree->currentIndex();
    QList<int> folders{TreeGetItemData(selected)};
    if (item->childCount() > 0)
        TreeCollectItemData(tree->model()->index(0, 0, selected), folders);
    if (AppMessageBox(owner, IDS_DELETE_FOLDER_ASK, IDS_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Faxes filed under a folder that no longer exists would show in no folder at all: they go to
    // the deleted faxes first, with no folder to be restored to. A folder goes only once its faxes
    // have gone, and only what the database took changes in the tree and the list (each folder
    // recounted once).
    CToviFaxCView* const list = GetMainListView();
    std::vector<Record_s> recs;
    for (int folderId : folders) {
        std::vector<Record_s> inFolder;
        CDBFaxRec::GetFaxRecs(inFolder, folderId);
        recs.insert(recs.end(), inFolder.begin(), inFolder.end());
    }
    std::set<int> left;
    const bool emptied = CChangeRun::InOrder(
        owner, recs,
        [&](const Record_s& rec) {
            // The folder fields alone, over the row as it stands.
            Record_s deleted;
            const CDBFaxRec::FieldsResult result = CDBFaxRec::ChangeFields(
                rec.RecID, FaxRecChange().Set(&Record_s::FolderID, SystemFolder::Deleted).Set(&Record_s::LastFolderID, 0),
                deleted);
            if (result == CDBFaxRec::FIELDS_REFUSED)
                return false;
            if (list)
                list->RemoveRecordRow(rec);
            if (result == CDBFaxRec::FIELDS_STORED)
                CFaxManager::InsertRec(&deleted);
            left.insert(rec.FolderID);
            return true;
        },
        [&left] {
            for (int folderId : left)
                CFaxManager::UpdateTreeNum(folderId);
            CFaxManager::UpdateTreeNum(SystemFolder::Deleted);
        });
    if (!emptied)
        return;
    // Children before their parents, so that a refusal half-way leaves no folder without its
    // parent; each item goes with its row.
    CChangeRun::InOrder(owner, std::vector<int>(folders.crbegin(), folders.crend()), [tree](int folderId) {
        if (!CDBFolder::DelFolder(folderId))
            return false;
        delete tree->FindFolderItem(folderId);
        return true;
    });
}

void CFolderCommands::RenameFolder(CFaxTree* tree, QWidget* owner)
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    FolderInf_s folder;
    if (!CDBFolder::GetFolder(tree->GetSelectedFolderID(), folder))
        return;
    CDlgRename dialog(owner);
    dialog.m_strName = folder.FolderName;
    if (dialog.exec() != QDialog::Accepted)
        return;
    folder.FolderName = dialog.m_strName;
    // The caption shows the new name only once it is stored.
    if (CDBFolder::ModiFolder(folder) == 0) {
        WarnChangeRefused(owner);
        return;
    }
    item->setText(0, folder.FolderName);
    tree->viewport()->update();
    // The new caption would lack the unread count until the next change in the folder.
    CFaxManager::UpdateTreeNum(folder.FolderID);
}

void CFolderCommands::MoveFolderFaxes(CFaxTree* tree, QWidget* owner)
{
    Target target;
    if (!PickTarget(tree, owner, target))
        return;
    unsigned int refusal = TargetRefusal(target, IDS_MOVE_TO_JUNK, IDS_MOVE_NOT_THERE);
    if (refusal == 0 && target.folder == target.source)
        refusal = IDS_SAME_FOLDER;
    if (refusal != 0) {
        Warn(owner, refusal);
        return;
    }
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs, target.source);
    // A fax leaves the list only once the database has taken its move; the first refusal stops.
    CToviFaxCView* const list = GetMainListView();
    size_t moved = 0;
    CChangeRun::InOrder(
        owner, recs,
        [&](const Record_s& rec) {
            Record_s refiled;
            if (CDBFaxRec::ChangeFields(rec.RecID, FaxRecChange().Set(&Record_s::FolderID, target.folder), refiled)
                == CDBFaxRec::FIELDS_REFUSED)
                return false;
            if (list)
                list->RemoveRecordRow(rec);
            ++moved;
            return true;
        },
        // Each recount reads a whole folder: once for the two folders when the faxes have moved.
        [&] {
            if (moved > 0) {
                CFaxManager::UpdateTreeNum(target.source);
                CFaxManager::UpdateTreeNum(target.folder);
            }
        });
}

void CFolderCommands::CopyFolderFaxes(CFaxTree* tree, QWidget* owner)
{
    Target target;
    if (!PickTarget(tree, owner, target))
        return;
    if (const unsigned int refusal = TargetRefusal(target, IDS_COPY_TO_JUNK, IDS_COPY_NOT_THERE)) {
        Warn(owner, refusal);
        return;
    }
    std::vector<Record_s> recs;
    CDBFaxRec::GetFaxRecs(recs, target.source);
    // Into its own folder each fax is added once more, and the copy shows in the list at once.
    // The first copy the database refuses stops the rest.
    const bool sameFolder = target.folder == target.source;
    size_t copied = 0;
    CChangeRun::InOrder(
        owner, recs,
        [&](Record_s& rec) {
            rec.FolderID = target.folder;
            if (CDBFaxRec::AddFaxRec(rec) < 0)
                return false;
            if (sameFolder)
                CFaxManager::InsertRec(&rec);
            ++copied;
            return true;
        },
        [&] {
            if (copied > 0)
                CFaxManager::UpdateTreeNum(target.folder);
        });
}
