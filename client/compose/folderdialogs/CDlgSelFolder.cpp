/*
 * Lets the user pick a folder from a tree and reports its id together with that of its top item. A
 * new folder can be made on the way through CDlgNewFolder, after which the tree is built again.
 * The ids are stored by OnOK once a real folder is selected, so they are to be read after
 * acceptance.
 */
#include "CDlgSelFolder.h"

#include "AppMessageBox.h"
#include "CDlgNewFolder.h"
#include "CFaxTree.h"
#include "TreeItemData.h"

#include <QPushButton>

namespace {

enum {
    IDC_STATIC_FOLDER = 1525,
    IDC_TREE_FOLDER = 1136,
    IDC_BUTTON_NEW = 1137,
};

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_NO_FOLDER = 1910,
};

} // namespace

const DialogTemplate& CDlgSelFolder::Template()
{
    // The lambda captures nothing and names QWidget* as its return type, which lets it serve as a
    // plain creation function.
    static const DialogTemplate tmpl{
        IDD, 186, 196, 1638, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_FOLDER, DlgKind::Static, 1526, 8, 9, 170, 10},
            {IDC_TREE_FOLDER, DlgKind::Custom, 0, 8, 21, 170, 145, 0, nullptr,
             [](QWidget* parent) -> QWidget* { return new CFaxTree(false, parent); }},
            {IDC_BUTTON_NEW, DlgKind::PushButton, 1527, 8, 174, 50, 14},
            {IDOK, DlgKind::DefPushButton, 1528, 74, 174, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1529, 128, 174, 50, 14},
        },
    };
    return tmpl;
}

CDlgSelFolder::CDlgSelFolder(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_tree = static_cast<CFaxTree*>(GetDlgItem(IDC_TREE_FOLDER));
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_BUTTON_NEW)), &QPushButton::clicked, this,
            &CDlgSelFolder::OnNewFolder);
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgSelFolder::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgSelFolder::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_tree->BuildFolderTree();
    return true;
}

void CDlgSelFolder::OnOK()
{
    // The root (the user's name) is no folder a fax could be filed in.
    const QModelIndex selected = m_tree->currentIndex();
    if (!selected.isValid() || TreeGetItemData(selected) == 0) {
        AppMessageBox(this, IDS_NO_FOLDER, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    m_nFolderID = TreeGetItemData(selected);
    // Taken along with the folder's own id, so the caller learns the branch without needing the
    // tree.
    m_nTopFolderID = TreeGetTopItemData(selected);
    accept();
}

void CDlgSelFolder::OnNewFolder()
{
    // The current item's id becomes the suggested parent. The root gives 0, which CDlgNewFolder
    // treats as no preselection.
    CDlgNewFolder dialog(TreeGetItemData(m_tree->currentIndex()), this);
    // After a cancel nothing was added, so the tree and its selection stay.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Built afresh: filling a tree that has items would add the user folders twice.
    m_tree->clear();
    // CDlgNewFolder adds its item to the main window's tree, not to this one, so the new folder
    // appears here through the rebuild.
    m_tree->BuildFolderTree();
}
