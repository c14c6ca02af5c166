#pragma once
// The contact chooser of the group editor: searches contacts and internal users like the address
// book, creates, edits and deletes private contacts on the way, and hands the ticked rows back.
#include "CSkinDialog.h"
#include "ContactSearchBar.h"

#include <vector>

class CSortListCtrl;

class CDlgSelContact : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 226 };

    // result receives one record per ticked row on OK.
    explicit CDlgSelContact(std::vector<ContactInfo_s>* result, QWidget* parent = nullptr);

    static const DialogTemplate& Template();

public slots:
    void OnBnClickedSearch();
    void OnBnClickedOk();
    void OnBnClickedNew();
    void OnBnClickedDelete();
    void OnBnClickedEdit();

protected:
    bool OnInitDialog() override;

private:
    std::vector<ContactInfo_s>* m_pResult;
    ContactSearchBar m_search;
    std::vector<ContactInfo_s> m_arrFound;
    CSortListCtrl* m_listContacts;
};

// Runs the chooser; after OK the ticked rows are appended to contacts, after Cancel it is unchanged.
void ChooseContacts(std::vector<ContactInfo_s>& contacts);
