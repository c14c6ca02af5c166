#include "CChildFrame.h"

#include "CToviImageDoc.h"
#include "CToviImageView.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CToviImageDoc* doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    doc->setParent(this);
    m_pView = new CToviImageView(doc, this);
    setWidget(m_pView);
    connect(doc, &CToviImageDoc::ModifiedChanged, this, &CChildFrame::UpdateTitle);
    connect(doc, &CToviImageDoc::PagesChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
    resize(800, 600);
}

void CChildFrame::UpdateTitle()
{
    setWindowTitle(m_pDoc->GetTitle() + (m_pDoc->IsModified() ? QStringLiteral("*") : QString()));
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_pDoc->SaveModified()) {
        event->ignore();
        return;
    }
    m_pDoc->OnCloseDocument();
    QMdiSubWindow::closeEvent(event);
}
