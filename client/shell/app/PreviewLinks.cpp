/*
 * Supplies the page viewer with its four choosers, each a callback that runs a modal dialog on the
 * stack. The viewer's current data goes in through the arguments and the choice comes back through
 * the references, with true only on acceptance. Unlinking empties all four slots.
 */
#include "PreviewLinks.h"

#include "CDlgCover.h"
#include "CDlgDelPage.h"
#include "CDlgFooter.h"
#include "CDlgSelSeal.h"
#include "PreviewDialogs.h"

void LinkPreviewDialogs()
{
    GetPreviewDialogs().choosePages = [](QWidget* owner, int nPageCount, std::vector<int32_t>& pages) {
        // Pages to delete: none ticked at first.
        CDlgDelPage dialog(nPageCount, false, owner);
        // On a cancel the caller's page list is left as it came; the other choosers treat their
        // outputs the same way.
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
    GetPreviewDialogs().chooseFooter = [](QWidget* owner, int nPageCount, int& nTemplateID, std::vector<int32_t>& pages) {
        CDlgFooter dialog(nPageCount, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Template and pages are handed back together, so the caller never gets a new template
        // with old pages.
        nTemplateID = dialog.m_nFooterID;
        pages.assign(dialog.m_vecPages.begin(), dialog.m_vecPages.end());
        return true;
    };
    GetPreviewDialogs().chooseCover = [](QWidget* owner, int& nTemplateID) {
        CDlgCover dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        nTemplateID = dialog.m_nCoverID;
        return true;
    };
}

void UnlinkPreviewDialogs()
{
    GetPreviewDialogs().choosePages = nullptr;
    GetPreviewDialogs().chooseSeal = nullptr;
    GetPreviewDialogs().chooseFooter = nullptr;
    GetPreviewDialogs().chooseCover = nullptr;
}
