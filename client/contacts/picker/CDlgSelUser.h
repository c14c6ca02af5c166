#pragma once
// The recipient picker of a new fax: the fax's recipient and copy texts in two boxes, and the
// address book beside them (contacts, internal users, groups) to append ticked rows from; a
// group stands for its members. OK hands both texts back when they are well-formed lists.
#include "CSkinDialog.h"
#include "ContactSearchBar.h"

#include <vector>

class CEditEx;
class CSortListCtrl;

// The address text of one row: every member of a group (read now), else the row itself, each
// item followed by ';'.
QString RecipientTextOfRow(const ContactInfo_s& row);
// Appends the texts to an address text, with a ';' first when the text has items and its last
// non-blank character is not one (a text of blanks gets one too).
void AppendRecipientTexts(QString& target, const QStringList& texts);

class CDlgSelUser : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 124 };
    enum Target { TARGET_RECIPIENTS = 0, TARGET_CC = 1 };

    explicit CDlgSelUser(int target, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    QString BuildRecipientText(int row) const;

    // Set by the opener before running the dialog, read after OK.
    QString m_strRecipients;
    QString m_strCC;

public slots:
    void OnBnClickedSearch();
    void OnBnClickedRecipients();
    void OnBnClickedCc();
    void OnNMDblclkList();
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;

private:
    void UpdateData(bool saveAndValidate);
    // Appends the rows of the list's selection (ticked, or highlighted while switched) to text.
    void AppendSelected(QString& text);

    int m_nTarget;
    ContactSearchBar m_search;
    std::vector<ContactInfo_s> m_arrFound;
    CSortListCtrl* m_listContacts;
    CEditEx* m_editRecipients;
    CEditEx* m_editCC;
};
