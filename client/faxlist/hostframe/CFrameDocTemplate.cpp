/*
 * Keeps one document and one frame, each made by its class function when missing. Opening goes
 * document, frame, then OnNewDocument, so the view is already attached when the document is reset;
 * later calls reuse both. A failed opening takes back what it made if the document was new.
 */
#include "CFrameDocTemplate.h"

#include "AppMessageBox.h"
#include "CFrameDocument.h"
#include "UiString.h"

#include <QCoreApplication>

namespace {

constexpr unsigned int kMsgFailedToCreateDoc = 61700;

void FailedToCreateDoc(QWidget* owner)
{
    AppMessageBox(owner, LoadUiString(kMsgFailedToCreateDoc), QCoreApplication::applicationName(), MB_OK | MB_ICONWARNING);
}

} // namespace

CFrameDocTemplate::CFrameDocTemplate(int nIDResource, DocumentClass pDocClass, FrameClass pFrameClass,
                                     ViewClass pViewClass)
    : m_nIDResource(nIDResource)
    , m_pDocClass(std::move(pDocClass))
    , m_pFrameClass(std::move(pFrameClass))
    , m_pViewClass(std::move(pViewClass))
{
}

CFrameDocTemplate::~CFrameDocTemplate()
{
    // The frame and its views go while the document still exists; the pointer is null if the
    // parent window has already deleted the frame.
    delete m_pFrame.data();
    m_pOnlyDoc.reset();
}

CFrameBase* CFrameDocTemplate::CreateNewFrame(CFrameDocument* pDoc)
{
    CFrameBase* pFrame = m_pFrameClass ? m_pFrameClass() : nullptr;
    if (!pFrame)
        return nullptr;
    CFrameCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    if (!pFrame->LoadFrameIn(m_nIDResource, m_dwStyle, m_rcFrame, m_pParentWnd, m_dwExStyle, &context)) {
        // m_pFrame has not been set yet, so the failed frame is deleted here and the next opening
        // tries again.
        delete pFrame;
        AppMessageBox(m_pParentWnd, QStringLiteral("cannot load create the frame"), QCoreApplication::applicationName(),
                      MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    m_pFrame = pFrame;
    return pFrame;
}

CFrameDocument* CFrameDocTemplate::OpenDocumentFile(bool bMakeVisible)
{
    // A document from an earlier opening survives a failure below; only one made in this call is
    // dropped.
    const bool bCreated = !m_pOnlyDoc;
    if (bCreated) {
        m_pOnlyDoc.reset(m_pDocClass ? m_pDocClass() : nullptr);
        if (!m_pOnlyDoc) {
            FailedToCreateDoc(m_pParentWnd);
            return nullptr;
        }
        m_pOnlyDoc->SetDocTemplate(this);
    }
    if (!m_pFrame && !CreateNewFrame(m_pOnlyDoc.get())) {
        FailedToCreateDoc(m_pParentWnd);
        if (bCreated)
            m_pOnlyDoc.reset();
        return nullptr;
    }
    if (!m_pOnlyDoc->OnNewDocument()) {
        if (bCreated) {
            delete m_pFrame.data();
            m_pOnlyDoc.reset();
        }
        return nullptr;
    }
    // The frame's initial update with its document.
    if (bMakeVisible) {
        m_pFrame->raise();
        m_pFrame->show();
    }
    return m_pOnlyDoc.get();
}
