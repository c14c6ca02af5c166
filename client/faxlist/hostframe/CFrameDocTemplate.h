#pragma once

#include "CFrameBase.h"

#include <QPointer>
#include <QRect>

#include <memory>

class CFrameDocument;

// The single-document template of a frame hosted in a dialog: it creates its frame inside the
// dialog, in the rectangle of the dialog's placeholder control, and keeps reusing that frame,
// never the application's main window.
class CFrameDocTemplate
{
public:
    CFrameDocTemplate(int nIDResource, DocumentClass pDocClass, FrameClass pFrameClass, ViewClass pViewClass);
    // Closes the document and its frame.
    virtual ~CFrameDocTemplate();
    CFrameDocTemplate(const CFrameDocTemplate&) = delete;
    CFrameDocTemplate& operator=(const CFrameDocTemplate&) = delete;

    // Opens a new empty document in the template's frame (made when missing); null when the
    // document or the frame cannot be made.
    virtual CFrameDocument* OpenDocumentFile(bool bMakeVisible);
    // Creates the frame inside the dialog for the document; null (after saying so) when it cannot.
    virtual CFrameBase* CreateNewFrame(CFrameDocument* pDoc);

    CFrameDocument* GetDocument() const { return m_pOnlyDoc.get(); }

    QWidget* m_pParentWnd = nullptr;
    QRect m_rcFrame;
    quint32 m_dwStyle = 0;
    quint32 m_dwExStyle = 0;
    QPointer<CFrameBase> m_pFrame;

private:
    int m_nIDResource;
    DocumentClass m_pDocClass;
    FrameClass m_pFrameClass;
    ViewClass m_pViewClass;
    std::unique_ptr<CFrameDocument> m_pOnlyDoc;
};
