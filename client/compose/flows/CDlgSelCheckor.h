#pragma once
// Builds the approval flow of a fax: approvers (local users holding the approval permission) are
// searched, added as items and joined with "and", "or", parentheses and the step arrow.
#include "CFlowBuilderDialog.h"

class CSortListCtrl;

class CDlgSelCheckor : public CFlowBuilderDialog {
    Q_OBJECT
public:
    enum { IDD = 125 };
    enum {
        IDC_LIST_USER = 1028,
        IDC_EDIT_KEYWORD = 1029,
        IDC_BUTTON_SEARCH = 1030,
        IDC_EDIT_EXPRESSION = 1031,
        IDC_BUTTON_AND = 1032,
        IDC_BUTTON_OR = 1033,
        IDC_BUTTON_OPEN = 1034,
        IDC_BUTTON_CLOSE = 1035,
        IDC_COMBO_ATTRIBUTE = 1036,
        IDC_BUTTON_NEXT = 1276,
        IDC_BUTTON_ADD = 1027,
    };

    explicit CDlgSelCheckor(QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // The user-list columns: the TCLocalUser column and the header of each, in order (the
    // seal builder's columns after its first two are these from the fax number on).
    static const std::vector<ColumnDesc>& UserColumns();
    // The cell texts of a user in the order of UserColumns.
    static QStringList UserCells(const UserInfo_s& user);

protected:
    std::vector<ColumnDesc> MakeColumns() override;
    bool SearchUsers(const QString& column, const QString& pattern, const CDBCondition& eligible,
                     std::vector<UserInfo_s>& users) override;
    void FillList() override;
    QStringList MakeWords() const override;
    QString RowItem(int row) const override;
    bool CheckExpression(const std::vector<UserInfo_s>& users) const override;

private:
    CSortListCtrl* m_pListUser;
};
