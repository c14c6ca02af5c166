/*
 * Hosts a document frame over a dialog control: it measures the control, fills in a template and
 * lets that open the document. The template owns the result, so replacing or destroying it closes
 * the frame.
 */
#include "CFrameCtrl.h"

#include "CFrameDocTemplate.h"
#include "DialogBuilder.h"

CFrameCtrl::CFrameCtrl() = default;

CFrameCtrl::~CFrameCtrl() = default;

bool CFrameCtrl::CreateFrame(QWidget* pParent, int nID, int nIDResource, DocumentClass pDocClass,
                             FrameClass pFrameClass, ViewClass pViewClass, quint32 dwStyle, quint32 dwExStyle)
{
    m_pParent = pParent;
    m_pWnd = pParent ? DialogBuilder::Item(pParent, nID) : nullptr;
    if (!m_pWnd)
        return false;
    m_pTemplate = std::make_unique<CFrameDocTemplate>(nIDResource, std::move(pDocClass), std::move(pFrameClass),
                                                      std::move(pViewClass));
    // OpenDocumentFile makes the frame from these values, so they must be set before it is called.
    m_pTemplate->m_pParentWnd = pParent;
    m_pTemplate->m_rcFrame = QRect(m_pWnd->mapTo(pParent, QPoint(0, 0)), m_pWnd->size());
    m_pTemplate->m_dwStyle = dwStyle;
    m_pTemplate->m_dwExStyle = dwExStyle;
    return m_pTemplate->OpenDocumentFile(true) != nullptr;
}

CFrameBase* CFrameCtrl::GetFrame() const
{
    return m_pTemplate ? m_pTemplate->m_pFrame.data() : nullptr;
}
