#pragma once
// The contact chooser of the group editor: searches contacts and internal users like the address
// book, creates, edits and deletes private contacts on the way, and hands the ticked rows back.
#include "CSkinDialog.h"
#include "ContactList.h"

#include <vector>

class CSortListCtrl;
class QComboBox;
class QLineEdit;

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
    ContactColumns m_arrColumns;
    std::vector<ContactInfo_s> m_arrFound;
    QComboBox* m_comboKind;
    QComboBox* m_comboProperty;
    CSortListCtrl* m_listContacts;
    QLineEdit* m_editKeyword;
};

// Runs the chooser; after OK the ticked rows are appended to contacts, after Cancel it is unchanged.
void ChooseContacts(std::vector<ContactInfo_s>& contacts);
