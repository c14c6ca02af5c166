#pragma once
// The folder tree: the logged-on user's name at the root, the eight top system folders under it,
// and below them the system sub-folders and the user's own folders from the folder table. Every
// item carries its folder id under TreeItemDataRole (0 on the root). The main window's tree
// reports selection changes; the trees of the folder dialogs do not.
#include "CTreeCtrlEx.h"
#include "Records.h"

#include <vector>

class CFaxTree : public CTreeCtrlEx {
    Q_OBJECT
public:
    explicit CFaxTree(bool mainTree, QWidget* parent = nullptr);
    ~CFaxTree() override;

    // The main window's tree while it exists, else null: the folder dialogs add new folders to it.
    static CFaxTree* GetMainTree();

    bool BuildFolderTree();
    // Loads the folder image strip as the tree's icons; false when it cannot be loaded.
    bool InitImageList();
    void AddSubFolders(const std::vector<FolderInf_s>& folders, int parentId);
    // A user folder's item as the last child of parent: the name as caption, the folder image.
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& name, int folderId);

    // The item of a folder id (0: the root), or null.
    QTreeWidgetItem* FindFolderItem(int folderId) const;
    // Folder id of the selected item; 0 when nothing is selected.
    int GetSelectedFolderID() const;
    // The caption of the folder's item; empty when it has no item.
    QString GetFolderItemText(int folderId) const;
    // Sets caption and boldness of the folder's item.
    void SetFolderItem(int folderId, const QString& caption, bool bold);

    // Expands (32837) or collapses (32838) the selected item and everything below it.
    void OnExpand();
    void OnCollapse();

signals:
    // The main tree's selection moved to another folder: the list shows that folder now.
    void FolderSelChanged();
    // A folder command of the context menu (new, copy, move, delete, rename), for the main window.
    void FolderCommand(int commandId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A caption cut by the tree's width shows whole as the item's tooltip; one that fits shows none.
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& caption, int image, int folderId);
    QIcon FolderIcon(int image) const;

    bool m_bMainTree;
    QList<QIcon> m_images;
};
