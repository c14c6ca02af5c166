#pragma once
// Picks the target folder of a move or copy in a tree of the dialog's own; its New button makes
// a folder on the way. After OK: the chosen folder and the top system folder of its branch.
#include "CSkinDialog.h"

class CFaxTree;

class CDlgSelFolder : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 137 };
    explicit CDlgSelFolder(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    CFaxTree* Tree() const { return m_tree; }
    // After OK; 0 before and after cancel.
    int GetFolderID() const { return m_nFolderID; }
    int GetTopFolderID() const { return m_nTopFolderID; }

protected:
    bool OnInitDialog() override;

public slots:
    void OnOK();
    void OnNewFolder();

private:
    int m_nFolderID = 0;
    int m_nTopFolderID = 0;
    CFaxTree* m_tree;
};
