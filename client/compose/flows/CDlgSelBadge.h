#pragma once
// Builds the seal flow of a fax: seal holders (local users holding the seal permission and some
// seal) are searched by an attribute or by a seal name, and added as items naming the seal chosen
// in the row's first cell, joined with "and", "or", parentheses and the step arrow.
#include "CFlowBuilderDialog.h"

class CListCtrlCell;
class QComboBox;

class CDlgSelBadge : public CFlowBuilderDialog {
    Q_OBJECT
public:
    enum { IDD = 126 };
    enum {
        IDC_BUTTON_ADD = 1017,
        IDC_LIST_USER = 1018,
        IDC_EDIT_KEYWORD = 1019,
        IDC_BUTTON_SEARCH = 1020,
        IDC_EDIT_EXPRESSION = 1021,
        IDC_BUTTON_AND = 1022,
        IDC_BUTTON_OR = 1023,
        IDC_BUTTON_OPEN = 1024,
        IDC_BUTTON_CLOSE = 1025,
        IDC_COMBO_ATTRIBUTE = 1026,
        IDC_BUTTON_NEXT = 1275,
        IDC_COMBO_BADGE = 1214,
    };

    explicit CDlgSelBadge(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

protected:
    bool OnInitDialog() override;
    std::vector<ColumnDesc> MakeColumns() override;
    bool SearchUsers(const QString& column, const QString& pattern, const CDBCondition& eligible,
                     std::vector<UserInfo_s>& users) override;
    void FillList() override;
    QStringList MakeWords() const override;
    QString RowItem(int row) const override;
    bool CheckExpression(const std::vector<UserInfo_s>& users) const override;

private:
    // The in-cell seal box of column 0: filled with the row's user's seals as the edit begins,
    // its chosen seal written into the cell as the edit ends (not when cancelled).
    static int OnBeginBadgeEdit(QWidget** editor, int row, int column, QString* text, quintptr userId,
                                CListCtrlCell* list, int flag);
    static int OnEndBadgeEdit(QWidget** editor, int row, int column, QString* text, quintptr userId,
                              CListCtrlCell* list, int accept);

    CListCtrlCell* m_pListUser;
    // Every seal of the local seal table, read once at start: it names the users' seal ids.
    std::vector<BadgeList_s> m_vecBadges;
};
