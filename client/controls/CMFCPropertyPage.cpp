#include "CMFCPropertyPage.h"

CMFCPropertyPage::CMFCPropertyPage(const DialogTemplate& tmpl, QWidget* parent) : CSkinDialog(tmpl, parent)
{
    // A page is a part of its sheet's window, never a window of its own.
    setWindowFlags(Qt::Widget);
    // Its controls sit where the template puts them: the sheet gives it at least the template's size.
    setMinimumSize(size());
}

void CMFCPropertyPage::SetModified(bool modified)
{
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit ModifiedChanged();
}
