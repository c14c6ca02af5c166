#include "PreviewLinks.h"

#include "CDlgDelPage.h"
#include "CDlgSelSeal.h"
#include "PreviewDialogs.h"

void LinkPreviewDialogs()
{
    GetPreviewDialogs().choosePages = [](QWidget* owner, int nPageCount, std::vector<int32_t>& pages) {
        // Pages to delete: none ticked at first.
        CDlgDelPage dialog(nPageCount, false, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        pages.assign(dialog.GetPages().begin(), dialog.GetPages().end());
        return true;
    };
    GetPreviewDialogs().chooseSeal = [](QWidget* owner, const QStringList& sealIds, BadgeList_s& chosen) {
        CDlgSelSeal dialog(sealIds, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = dialog.m_SelBadge;
        return true;
    };
}

void UnlinkPreviewDialogs()
{
    GetPreviewDialogs().choosePages = nullptr;
    GetPreviewDialogs().chooseSeal = nullptr;
}
