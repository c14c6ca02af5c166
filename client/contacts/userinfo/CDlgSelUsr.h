#pragma once
// The picker of the users who receive copies of the faxes the logged-on user receives: the other
// local users with a box each, ticked when the list names their fax number and extension.
#include "CSkinDialog.h"

#include <QStringList>

class CSortListCtrl;

class CDlgSelUsr : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 200 };

    explicit CDlgSelUsr(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // Fax numbers, each with ':' and an extension when it has one; set before running, read after OK.
    QStringList m_arrReceiveCC;

public slots:
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;

private:
    CSortListCtrl* m_listUsers;
};
