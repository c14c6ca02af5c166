#pragma once
// One page of a property sheet: a skinned dialog built from its template that lives inside the
// sheet. Its controls are set up when it is first shown (OnInitDialog); each edit marks it
// modified, which enables the sheet's Apply button. The sheet asks every page that has been shown
// to take its values on OK (OnOK) and Apply (OnApply); a page that answers false keeps the sheet
// open on that page.
#include "CSkinDialog.h"

class CMFCPropertyPage : public CSkinDialog {
    Q_OBJECT
public:
    explicit CMFCPropertyPage(const DialogTemplate& tmpl, QWidget* parent = nullptr);

    // The page's label in the sheet's page list.
    QString Caption() const { return windowTitle(); }

    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified = true);

    virtual bool OnOK() { return true; }
    virtual void OnCancel() {}
    virtual bool OnApply() { return true; }

signals:
    void ModifiedChanged();

private:
    bool m_bModified = false;
};
