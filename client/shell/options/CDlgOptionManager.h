#pragma once
// The options sheet of the main window: the general page, the fax page and the network page, with
// the page list in the Outlook-bar look. Run modally; its effects are in the settings it stores.
#include "CMFCPropertySheet.h"
#include "CPageFax.h"
#include "CPageGeneral.h"
#include "CPageNet.h"

class CDlgOptionManager : public CMFCPropertySheet {
    Q_OBJECT
public:
    explicit CDlgOptionManager(QWidget* parent = nullptr);

    CPageGeneral& PageGeneral() { return m_pageGeneral; }
    CPageFax& PageFax() { return m_pageFax; }
    CPageNet& PageNet() { return m_pageNet; }

protected:
    bool OnInitDialog() override;

private:
    CPageGeneral m_pageGeneral;
    CPageFax m_pageFax;
    CPageNet m_pageNet;
};
