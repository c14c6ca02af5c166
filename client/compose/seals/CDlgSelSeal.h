#pragma once
// Lets the user pick one of his seals, shown by their pictures, out of the seal ids the caller
// allows, and proves his right to it by the seal's use password. A date seal may be composed from
// the selected seal first; it is then the picture stamped (the password stays the seal file's).
#include "CSkinDialog.h"
#include "Records.h"

#include <QStringList>

#include <vector>

class QListWidget;

class CDlgSelSeal : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 135 };
    enum { IDC_LIST_SEALS = 1079, IDC_EDIT_DATE = 2204 };

    // allowedIds: decimal seal ids; a seal allowed twice is listed twice.
    explicit CDlgSelSeal(const QStringList& allowedIds, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // The seals to show: for each seal in order, once for each allowed id (trimmed, not empty)
    // whose number is its id.
    static std::vector<BadgeList_s> AllowedSeals(const std::vector<BadgeList_s>& seals, const QStringList& allowedIds);
    // Whether the typed password's digest is the one the seal file keeps; false when the file
    // cannot be read.
    static bool IsBadgePasswordRight(const QString& sealFile, const QString& password);

    QListWidget* SealList() const { return m_listSeals; }

    // The chosen seal after OK; a composed date seal has LocalValue 1 and its picture in LocalText1.
    BadgeList_s m_SelBadge;
    std::vector<BadgeList_s> m_vecSeals;
    QStringList m_arrAllowedIds;

protected:
    bool OnInitDialog() override;

public slots:
    void OnBnClickedOk();
    void OnEditDate();

private:
    // The row of the first selected item in list order; -1 (after saying so) when none is.
    int FirstSelectedRow();

    QListWidget* m_listSeals;
};
