#pragma once
// Finds fax records of the local database and hands the chosen one back (its id and folder), for
// the main window to show. Every typed text reaches the database as bound data: the condition is
// built as a CDBCondition, never as statement text.
#include "CDBCondition.h"
#include "CSkinDialog.h"
#include "Records.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

class CSortListCtrl;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QTreeWidgetItem;

class CDlgFaxSearch : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 192 };
    explicit CDlgFaxSearch(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // What the user entered; empty texts are not searched.
    struct SearchInput {
        QString strState;       // the state box's text as it shows; empty for every state
        QDateTime timeFrom;
        QDateTime timeTo;
        QString strRemark;
        QString strTitle;
        QString strSender;
        QString strTarget;
        QString strCC;
        QString strPages;
        QString strApprover;
        QString strSeal;        // the seal box's text as it shows; empty for every seal
    };

    // The search as it goes to CDBFaxRec::GetFaxRecByCondition.
    struct SearchQuery {
        CDBCondition condition;
        std::vector<unsigned int> approverIds;
        std::vector<unsigned int> sealIds;
        bool byApprovers = false;
        bool bySeals = false;
    };

    static SearchQuery BuildQuery(const SearchInput& input);

    // Adds the condition of a name typed for column (SendNum, TargetNum, CCNum, CheckExp or
    // BadgeExp); nothing for an empty text. Both id lists are emptied first. A number list
    // matches when any of its items is a number of the name (or, when the name is nobody's, the
    // typed text itself, as an item or as a pattern of the whole list).
    static void BuildNameCondition(CDBCondition& condition, std::vector<unsigned int>& approverIds,
                                   std::vector<unsigned int>& sealIds, const QString& column, const QString& text);
    // The fax numbers (with ":extension") of the users, then of the contacts not yet listed,
    // whose names are like the name, and the users' ids; false when no number was found.
    static bool FindNumbersByName(const QString& name, QStringList& numbers, std::vector<unsigned int>& userIds);
    // The ids of the user's seals whose names are like the name; false when none.
    static bool FindSealIdsByName(const QString& name, std::vector<unsigned int>& sealIds);

    SearchInput Input() const;
    CSortListCtrl* ResultList() const { return m_wndList; }

    // The chosen record, valid after an OK end.
    int m_nRecID = 0;
    int m_nFolderID = 0;

public slots:
    void OnSearch();
    void OnView();
    void OnListDblClk(QTreeWidgetItem* item);

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Ends with OK on the record of that id; false when it no longer exists.
    bool ChooseRecord(int nRecID);

    std::vector<BadgeList_s> m_arrBadges;
    std::vector<UserInfo_s> m_arrUsers;
    std::vector<ContactInfo_s> m_arrContacts;
    CSortListCtrl* m_wndList;
    QComboBox* m_wndState;
    QComboBox* m_wndSeal;
    QDateTimeEdit* m_wndFrom;
    QDateTimeEdit* m_wndTo;
};
