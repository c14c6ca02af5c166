#pragma once
// What the fax list and the record callbacks need of the main window: its folder tree (which
// folder is selected, the captions) and its preview pane. The main window registers itself once
// its tree and preview exist and unregisters before they go; without a host the callbacks and the
// list's selection change nothing beyond the database.
#include <QString>

class QAbstractItemModel;

// What became of a fax the preview was asked to show: shown, not readable (damaged), not shown
// because a part of the installation it needs is missing (that part is named by its own message),
// or not shown because its readable copy found no room on the disk. NotStored is the list's own:
// the fax's pages were never stored (the disk refused them when it arrived).
enum class FaxPreviewResult { Shown, Unreadable, PartMissing, NoRoom, NotStored };

class FaxFolderHost {
public:
    virtual ~FaxFolderHost() = default;
    // Folder id of the selected tree item; 0 when nothing is selected.
    virtual int GetSelectedFolderID() const = 0;
    // Current caption of the folder's tree item; empty when the folder has no tree item. Folders
    // are found by id, not by name: two folders may have the same name under different parents.
    virtual QString GetFolderItemText(int folderId) const = 0;
    // Sets caption and boldness of that folder's tree item.
    virtual void SetFolderItem(int folderId, const QString& caption, bool bold) = 0;
    // The folder tree's model, items carrying folder ids under TreeItemDataRole; null without one.
    virtual const QAbstractItemModel* FolderTreeModel() const = 0;
    // Whether a preview pane exists.
    virtual bool HasPreview() const = 0;
    // Closes the fax the preview shows and opens this one.
    virtual FaxPreviewResult PreviewFax(const QString& storePath, int faxId) = 0;
    // Closes the fax the preview shows, leaving it empty.
    virtual void ClosePreview() = 0;
    // Whether the preview shows a voice message.
    virtual bool PreviewShowsAudio() const = 0;
    // Selects the folder in the tree and the record's row in the list.
    virtual void ShowRecord(int folderId, int recId) = 0;
    // The file the preview shows (its deciphered copy), and how many pages it has; empty and 0
    // without a preview or a fax shown.
    virtual QString PreviewFilePath() const = 0;
    virtual int PreviewPageCount() const = 0;
};

// Why a fax was not shown for want of room (NoRoom): the disk is full where readable copies go.
QString NoRoomToShowText();
// The registered host, or null.
FaxFolderHost* GetFaxFolderHost();
void SetFaxFolderHost(FaxFolderHost* host);
// The top folder of a folder in the registered host's tree; 0 without a host or a tree, or when
// the folder is not in it.
int HostTopFolderOf(int folderId);
