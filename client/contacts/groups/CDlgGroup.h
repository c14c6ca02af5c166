#pragma once
// The group editor: a new group of contacts and internal users, one to edit, or one to look at.
// Removing members deletes their memberships at once; OK writes the group and its members. Each
// is one change of the database: stored whole, or refused and told with the reason.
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
    // The memberships of the listed rows deleted together; false, with none deleted, on a refusal.
    bool RemoveMembers(const std::vector<int>& rows) const;
    // The group (added when new) and its members as listed, together; false, with nothing stored,
    // on a refusal.
    bool WriteGroup(Group_s& group) const;

    int m_nGroupID;
    bool m_bEditable;
    QString m_strName;
    QString m_strRemark;
    ContactColumns m_arrColumns;
    CSortListCtrl* m_listMembers;
    QLineEdit* m_editName;
    QPlainTextEdit* m_editRemark;
};
