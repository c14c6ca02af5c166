#pragma once
// The address book: the user's contacts and groups of the local database, searched by kind and
// property, with new, delete, edit and view. Every change is written at once by the editors or
// the delete; the window itself keeps nothing.
#include "CSkinDialog.h"
#include "ContactSearchBar.h"

#include <QSize>

class CSortListCtrl;

class CDlgAddressBook : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 130 };

    explicit CDlgAddressBook(QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // The group column that a contact column stands for in a search of groups.
    static QString MapGroupColumn(const QString& column);

public slots:
    void OnBnClickedSearch();
    void OnBnClickedAddContact();
    void OnBnClickedAddGroup();
    void OnBnClickedDelete();
    void OnBnClickedEdit();
    void OnBnClickedView();
    void OnNMDblclkList();

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opens the first selected row read-only; with mustSelect, no selection is said.
    void ViewSelected(bool mustSelect);
    void OnSize(int cx, int cy);

    ContactSearchBar m_search;
    CSortListCtrl* m_listContacts;
    QSize m_minSize;
};
