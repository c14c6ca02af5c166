#include "PreviewLinks.h"

#include "CDlgDelPage.h"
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
}

void UnlinkPreviewDialogs()
{
    GetPreviewDialogs().choosePages = nullptr;
}
