#include "CDlgOptionManager.h"

#include "SkinBitmap.h"
#include "UiString.h"

namespace {

enum : unsigned int { IDS_OPTIONS = 2131 };
constexpr int kPageIcons = 122;
constexpr int kPageIconWidth = 32;
constexpr int kNavigationWidth = 100;

} // namespace

CDlgOptionManager::CDlgOptionManager(QWidget* parent) : CMFCPropertySheet(parent)
{
    setObjectName(QStringLiteral("CDlgOptionManager"));
    SetNavigationWidth(kNavigationWidth);
    AddPage(&m_pageGeneral);
    AddPage(&m_pageFax);
    // The server can be changed while logged on too, not only before the log-on.
    AddPage(&m_pageNet);
    SetIconsList(LoadSkinBitmap(kPageIcons), kPageIconWidth, QColor(255, 0, 255));
}

bool CDlgOptionManager::OnInitDialog()
{
    CMFCPropertySheet::OnInitDialog();
    setWindowTitle(LoadUiString(IDS_OPTIONS));
    return true;
}
