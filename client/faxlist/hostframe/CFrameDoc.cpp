/*
 * Blanks the first view's window title once the base accepts the new document.
 */
#include "CFrameDoc.h"

bool CFrameDoc::OnNewDocument()
{
    if (!CFrameDocument::OnNewDocument())
        return false;
    if (QWidget* view = GetFirstView())
        view->setWindowTitle(QString());
    return true;
}
