/*
 * Ties the server address and port fields to the preferences. m_fields supplies the template's
 * rows and does the loading and storing; the page adds the modified mark, and OnOK and OnApply
 * return what Store says.
 */
#include "CPageNet.h"

#include "CPreferences.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {

enum { IDC_GROUP_SERVER = 1572 };
enum : unsigned int { IDS_PAGE_NET = 1644 };

} // namespace

const DialogTemplate& CPageNet::Template()
{
    static const DialogTemplate tmpl{
        IDD, 280, 236, IDS_PAGE_NET, "MS Shell Dlg", 9, CServerFields::Items(IDC_GROUP_SERVER, 214)};
    return tmpl;
}

CPageNet::CPageNet(QWidget* parent) : CMFCPropertyPage(Template(), parent), m_fields(this)
{
    connect(m_fields.Address(), &QLineEdit::textChanged, this, [this] { SetModified(); });
    for (QSpinBox* port : {m_fields.TcpPort(), m_fields.UdpPort()})
        connect(port, &QSpinBox::valueChanged, this, [this] { SetModified(); });
}

bool CPageNet::OnInitDialog()
{
    CMFCPropertyPage::OnInitDialog();
    m_fields.Load(*GetPreferences());
    // Load may change the fields and so raise the signals connected in the constructor.
    SetModified(false);
    return true;
}

bool CPageNet::OnOK()
{
    return m_fields.Store(*GetPreferences());
}

bool CPageNet::OnApply()
{
    return m_fields.Store(*GetPreferences());
}
