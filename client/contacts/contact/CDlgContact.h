#pragma once
// The contact form: a new private contact, an existing one to edit, or any contact to look at.
// OK checks the fields in a fixed order and writes the contact; the opener reads it back by the
// id the form hands over.
#include "CSkinDialog.h"
#include "FieldChecks.h"
#include "Records.h"

class QComboBox;

// The first field a contact's texts fail on: its message and the control to focus; 0 when
// every field passes.
FieldFault CheckContactFields(const ContactInfo_s& contact);

class CDlgContact : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 129 };

    // contactId -1: a new contact. isPrivate: read by the local ContactID and written as private.
    CDlgContact(int contactId, bool editable, bool isPrivate, QWidget* parent = nullptr);

    static const DialogTemplate& Template();
    // After OK: the local ContactID of the contact written (-1 when nothing was written).
    int GetContactID() const { return m_nContactID; }

public slots:
    void OnProvinceChange();
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;

private:
    void UpdateData(bool saveAndValidate);

    int m_nContactID;
    bool m_bEditable;
    bool m_bPrivate;
    ContactInfo_s m_contact;   // the sixteen texts shown in the edits
    QComboBox* m_comboProvince;
    QComboBox* m_comboCity;
};

// Runs the form for a new private contact; true, with the contact as written, after OK.
bool NewPrivateContact(ContactInfo_s& contact);
