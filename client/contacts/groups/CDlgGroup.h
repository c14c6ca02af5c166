#pragma once
// The group editor: a new group of contacts and internal users, one to edit, or one to look at.
// Removing a member deletes its membership at once; OK writes the group and its members.
#include "CSkinDialog.h"
#include "ContactList.h"

class CSortListCtrl;
class QLineEdit;
class QPlainTextEdit;

class CDlgGroup : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 225 };

    // groupId -1: a new group.
    CDlgGroup(int groupId, bool editable, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // After OK: the IncID of the group written.
    int GetGroupID() const { return m_nGroupID; }

public slots:
    void OnBnClickedChoose();
    void OnBnClickedRemove();
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;

private:
    void UpdateData(bool saveAndValidate);

    int m_nGroupID;
    bool m_bEditable;
    QString m_strName;
    QString m_strRemark;
    ContactColumns m_arrColumns;
    CSortListCtrl* m_listMembers;
    QLineEdit* m_editName;
    QPlainTextEdit* m_editRemark;
};
