#pragma once
// Makes a user folder under a folder chosen in a tree of the dialog's own. A successful OK adds
// the folder's item to the main window's tree, then its row to the folder table; every refusal
// leaves the dialog open with what was typed.
#include "CSkinDialog.h"

class CFaxTree;
class QLineEdit;

class CDlgNewFolder : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 133 };
    // parentFolderId: the folder selected when the dialog opens (0: none).
    explicit CDlgNewFolder(int parentFolderId, QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    CFaxTree* Tree() const { return m_tree; }
    // After OK: the typed name and the id the new folder got.
    QString GetFolderName() const { return m_strName; }
    int GetNewFolderID() const { return m_nNewFolderID; }

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();

private:
    void Refuse(unsigned int textId, bool focusName);

    int m_nParentFolderID;
    int m_nNewFolderID = 0;
    QString m_strName;
    CFaxTree* m_tree;
    QLineEdit* m_editName;
};
