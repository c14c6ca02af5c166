/*
 * Keeps weak pointers to its views, so a deleted view is skipped when the first is sought.
 */
#include "CFrameDocument.h"

bool CFrameDocument::OnNewDocument()
{
    return true;
}

void CFrameDocument::AddView(QWidget* pView)
{
    if (pView)
        m_views.emplace_back(pView);
}

QWidget* CFrameDocument::GetFirstView() const
{
    for (const QPointer<QWidget>& view : m_views)
        if (view)
            return view;
    return nullptr;
}
