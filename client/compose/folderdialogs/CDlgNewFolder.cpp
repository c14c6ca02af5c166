/*
 * Creates a folder below the one selected in the dialog's tree, after checking the selection, the
 * name and the place. Two trees are involved: the dialog's own, where the parent is chosen, and
 * the main window's, which receives the new item. Both carry folder ids as item data, and that id
 * leads from one to the other. OnOK settles the id first, adds the item, writes the row, and takes
 * the item back if the write fails.
 */
#include "CDlgNewFolder.h"

#include "AppMessageBox.h"
#include "CDBFolder.h"
#include "CFaxTree.h"
#include "DatabaseRefusal.h"
#include "SystemFolders.h"
#include "TreeItemData.h"
#include "UiString.h"
#include "WidgetHelpers.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

enum {
    IDC_STATIC_NAME = 1513,
    IDC_STATIC_FOLDER = 1514,
    IDC_EDIT_NAME = 1163,
    IDC_TREE_FOLDER = 1136,
};

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_NO_FOLDER = 1905,
    IDS_NO_NAME = 1906,
    IDS_BAR_IN_NAME = 1907,
    IDS_NAME_EXISTS = 1908,
    IDS_NOT_HERE = 1909,
};


} // namespace

const DialogTemplate& CDlgNewFolder::Template()
{
    static const DialogTemplate tmpl{
        IDD, 186, 214, 1635, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_NAME, DlgKind::Static, 1515, 8, 9, 170, 10},
            {IDC_EDIT_NAME, DlgKind::Edit, 0, 8, 21, 170, 13},
            {IDC_STATIC_FOLDER, DlgKind::Static, 1516, 8, 42, 170, 10},
            {IDC_TREE_FOLDER, DlgKind::Custom, 0, 8, 54, 170, 130, 0, nullptr,
             [](QWidget* parent) -> QWidget* { return new CFaxTree(false, parent); }},
            {IDOK, DlgKind::DefPushButton, 1517, 74, 192, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1518, 128, 192, 50, 14},
        },
    };
    return tmpl;
}

CDlgNewFolder::CDlgNewFolder(int parentFolderId, QWidget* parent)
    : CSkinDialog(Template(), parent), m_nParentFolderID(parentFolderId)
{
    m_tree = static_cast<CFaxTree*>(GetDlgItem(IDC_TREE_FOLDER));
    m_editName = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NAME));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgNewFolder::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgNewFolder::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The tree must be filled before the parent can be looked up in it.
    m_tree->BuildFolderTree();
    // 0 is "no folder" (the root carries 0 as well, and is no folder to make one in).
    const QModelIndex parent =
        m_nParentFolderID != 0 ? TreeFindItemByData(*m_tree->model(), m_nParentFolderID) : QModelIndex();
    // An id that is not in the tree gives an invalid index, and the dialog opens without a
    // preselection.
    if (parent.isValid()) {
        TreeExpandAll(m_tree, parent, TreeExpandCode::Expand);
        m_tree->setCurrentIndex(parent);
    }
    return true;
}

void CDlgNewFolder::Refuse(unsigned int textId, bool focusName)
{
    AppMessageBox(this, textId, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    // The name gets the focus for refusals that typing another name can cure; for a wrong place
    // the focus is left alone.
    if (focusName)
        m_editName->setFocus();
}

void CDlgNewFolder::OnOK()
{
    const QString name = m_editName->text();
    // The root (the user's name) is no folder: a folder made there would have no place in the
    // tree the next time it is built.
    const QModelIndex selected = m_tree->currentIndex();
    if (!selected.isValid() || TreeGetItemData(selected) == 0) {
        Refuse(IDS_NO_FOLDER, false);
        return;
    }
    if (name.isEmpty()) {
        Refuse(IDS_NO_NAME, true);
        return;
    }
    // The bar is refused anywhere in the name, so "a|b" does not pass.
    if (name.contains(QLatin1Char('|'))) {
        Refuse(IDS_BAR_IN_NAME, true);
        return;
    }
    CFaxTree* mainTree = CFaxTree::GetMainTree();
    if (!mainTree)
        return;
    const int parentId = TreeGetItemData(selected);
    const int top = TreeGetTopItemData(selected);
    // Fax hall and outbox are compared with the top item, which bars their whole branches. Voice
    // messages is compared with the selected folder itself.
    if (top == SystemFolder::FaxHall || top == SystemFolder::Outbox || parentId == SystemFolder::VoiceMessages) {
        Refuse(IDS_NOT_HERE, false);
        return;
    }
    FolderInf_s existing;
    // The lookup takes parent and name together, so the same name under another parent is no
    // obstacle.
    if (CDBFolder::GetFolder(parentId, name, existing)) {
        Refuse(IDS_NAME_EXISTS, true);
        return;
    }
    // An item of the dialog's tree cannot serve as parent in the main tree, so its counterpart is
    // found by id.
    QTreeWidgetItem* parentItem = mainTree->FindFolderItem(parentId);
    if (!parentItem)
        return;
    FolderInf_s folder;
    // One above the highest id in use: after 41 comes 42. The item needs the id before the row is
    // written.
    folder.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
    folder.ParentID = parentId;
    folder.CanModi = true;
    folder.FolderName = name;
    QTreeWidgetItem* item = mainTree->AddFolderItem(parentItem, name, folder.FolderID);
    mainTree->viewport()->update();
    TreeExpandAll(mainTree, mainTree->indexFromItem(parentItem), TreeExpandCode::Expand);
    // A row that could not be written must not leave an item behind that names no folder; the
    // dialog stays open, to try again once the reason is gone.
    if (CDBFolder::AddFolder(folder) == 0) {
        // Deleting a QTreeWidgetItem also removes it from its tree.
        delete item;
        WarnChangeRefused(this);
        return;
    }
    // Set after the row is stored, so the new id stays 0 as long as no folder was made.
    m_strName = name;
    m_nNewFolderID = folder.FolderID;
    accept();
}
