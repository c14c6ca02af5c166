/*
 * Builds a folder tree in which an item is tied to its folder by id alone, so renames and caption
 * lookups search the model for the id. Icons must be loaded before any item is made, since an item
 * takes its icon at creation, and a parent's item must exist before its children's. A file-wide
 * pointer holds the main tree, and only a main tree reports selection changes. Menu choices either
 * expand or collapse here or leave as a signal.
 */
#include "CFaxTree.h"

#include "CDBFolder.h"
#include "CMultiLanMenu.h"
#include "CServer.h"
#include "FolderTreeMenu.h"
#include "SkinBitmap.h"
#include "TreeItemData.h"
#include "UiString.h"
#include "WidgetHelpers.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPixmap>
#include <QToolTip>

namespace {
struct TopFolder {
    int folderId;
    int image;
};
// In the order they stand under the root; the caption is UI string 1675 + id.
constexpr TopFolder kTopFolders[] = {{1, 3}, {6, 9}, {7, 6}, {10, 8}, {18, 7}, {21, 2}, {22, 5}, {23, 11}};
constexpr int kFolderImage = 10;
constexpr int kImageSize = 16;
CFaxTree* g_pMainTree = nullptr;
} // namespace

CFaxTree::CFaxTree(bool mainTree, QWidget* parent) : CTreeCtrlEx(parent), m_bMainTree(mainTree)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    InitImageList();
    if (m_bMainTree)
        g_pMainTree = this;
    // Losing the current item, as when the tree is emptied, passes null here and is not reported.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (m_bMainTree && current)
            emit FolderSelChanged();
    });
}

CFaxTree::~CFaxTree()
{
    // A dialog's tree can go away while the main one still stands, so only the registered tree
    // clears the pointer.
    if (g_pMainTree == this)
        g_pMainTree = nullptr;
}

CFaxTree* CFaxTree::GetMainTree()
{
    return g_pMainTree;
}

bool CFaxTree::InitImageList()
{
    QPixmap strip = LoadSkinBitmap(115);
    if (strip.isNull())
        return false;
    // Magenta becomes transparent; this must precede the cutting, as each copy takes its part of
    // the mask along.
    strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
    m_images.clear();
    // Only whole images are cut: a strip 200 pixels wide gives 12, and its last 8 pixels are left
    // out.
    for (int x = 0; x + kImageSize <= strip.width(); x += kImageSize)
        m_images.push_back(QIcon(strip.copy(x, 0, kImageSize, kImageSize)));
    setIconSize(QSize(kImageSize, kImageSize));
    return true;
}

QIcon CFaxTree::FolderIcon(int image) const
{
    // An image number outside the strip, or a strip that did not load, gives an item without an
    // icon.
    return image >= 0 && image < m_images.size() ? m_images[image] : QIcon();
}

QTreeWidgetItem* CFaxTree::AddItem(QTreeWidgetItem* parent, const QString& caption, int image, int folderId)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, caption);
    item->setIcon(0, FolderIcon(image));
    item->setData(0, TreeItemDataRole, folderId);
    return item;
}

QTreeWidgetItem* CFaxTree::FindFolderItem(int folderId) const
{
    const QModelIndex index = TreeFindItemByData(*model(), folderId);
    return index.isValid() ? itemFromIndex(index) : nullptr;
}

bool CFaxTree::BuildFolderTree()
{
    const UserInfo_s user = CServer::GetUserInfo();
    // A second call finds the root and the top folders already there and adds only missing ones,
    // so nothing is doubled.
    QTreeWidgetItem* root = FindFolderItem(0);
    if (!root)
        root = AddItem(nullptr, user.SUserName, 0, 0);
    std::vector<FolderInf_s> folders;
    if (!CDBFolder::GetFolders(folders))
        return false;
    for (const TopFolder& top : kTopFolders) {
        if (FindFolderItem(top.folderId))
            continue;
        FolderInf_s folder;
        if (!CDBFolder::GetFolder(top.folderId, folder))
            continue;
        // Folder 7, for instance, gets UI string 1682 and image 6.
        AddItem(root, LoadUiString(1675 + unsigned(top.folderId)), top.image, folder.FolderID);
        AddSubFolders(folders, folder.FolderID);
    }
    TreeExpandAll(this, indexFromItem(root), TreeExpandCode::Expand);
    return true;
}

void CFaxTree::AddSubFolders(const std::vector<FolderInf_s>& folders, int parentId)
{
    // Id 0 belongs to the root, so going on would hang records with parent 0 straight under the
    // user's name.
    if (parentId == 0)
        return;
    for (const FolderInf_s& folder : folders) {
        if (folder.ParentID != parentId)
            continue;
        QTreeWidgetItem* parent = FindFolderItem(parentId);
        if (!parent)
            continue;
        AddItem(parent, folder.FolderName, kFolderImage, folder.FolderID);
        // The next level looks up the item just added as its parent, so it must be in the tree
        // before this call.
        AddSubFolders(folders, folder.FolderID);
    }
}

QTreeWidgetItem* CFaxTree::AddFolderItem(QTreeWidgetItem* parent, const QString& name, int folderId)
{
    return AddItem(parent, name, kFolderImage, folderId);
}

int CFaxTree::GetSelectedFolderID() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, TreeItemDataRole).toInt() : 0;
}

QString CFaxTree::GetFolderItemText(int folderId) const
{
    // The root carries 0 as well, and is no folder.
    const QTreeWidgetItem* item = folderId != 0 ? FindFolderItem(folderId) : nullptr;
    return item ? item->text(0) : QString();
}

void CFaxTree::SetFolderItem(int folderId, const QString& caption, bool bold)
{
    // Id 0 is turned away so that the user's name on the root is not overwritten.
    QTreeWidgetItem* item = folderId != 0 ? FindFolderItem(folderId) : nullptr;
    if (!item)
        return;
    item->setText(0, caption);
    SetItemBold(item, bold);
}

void CFaxTree::OnExpand()
{
    if (QTreeWidgetItem* item = currentItem())
        TreeExpandAll(this, indexFromItem(item), TreeExpandCode::Expand);
}

void CFaxTree::OnCollapse()
{
    if (QTreeWidgetItem* item = currentItem())
        TreeExpandAll(this, indexFromItem(item), TreeExpandCode::Collapse);
}

void CFaxTree::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        QTreeWidgetItem* item = itemAt(event->pos());
        if (!item)
            return;
        // The menu and its commands work on the current item, so the one under the pointer has to
        // become current first; in the main tree this also reports the selection change.
        setCurrentItem(item);
    } else {
        at = viewport()->mapToGlobal(QPoint(5, 5));
    }
    const QModelIndex selected = currentIndex();
    const int popup = FolderTreePopupIndex(TreeGetItemData(selected), TreeGetTopItemData(selected));
    if (popup < 0)
        return;
    CMultiLanMenu menus(window());
    menus.LoadMenu(136);
    QMenu* menu = menus.GetSubMenu(popup);
    if (!menu)
        return;
    QAction* chosen = menu->exec(at);
    if (!chosen)
        return;
    // The action's object name holds the command id as digits; a name that is not a number gives 0
    // and does nothing.
    const int id = chosen->objectName().toInt();
    if (id == 32837)
        OnExpand();
    else if (id == 32838)
        OnCollapse();
    else if (id != 0)
        emit FolderCommand(id);
}

bool CFaxTree::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return CTreeCtrlEx::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // For an item reaching past the edge this leaves just the visible part, say 120 of 180 pixels,
    // and the difference brings up the tooltip.
    const QRect shown = visualRect(index).intersected(viewport()->rect());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = shown;
    // The item's whole width (icon, caption and margins) against the part of it that is in view.
    if (index.isValid() && itemDelegateForIndex(index)->sizeHint(option, index).width() > shown.width())
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(), shown);
    else
        QToolTip::hideText();
    // Handled in both cases, so the base class does not put up a tooltip of its own.
    return true;
}
