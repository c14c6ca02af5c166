#include "CChildFrame.h"

#include "CMainFrame.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorHelpers.h"

#include <QCloseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

CChildFrame::CChildFrame(CToviImageDoc* doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    doc->setParent(this);
    m_pStack = new QStackedWidget(this);
    m_pView = new CToviImageView(doc, m_pStack);
    m_pStack->addWidget(m_pView);
    setWidget(m_pStack);
    connect(doc, &CToviImageDoc::ModifiedChanged, this, &CChildFrame::UpdateTitle);
    connect(doc, &CToviImageDoc::PagesChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
    resize(800, 600);
}

void CChildFrame::UpdateTitle()
{
    // A fax's subject may hold "[*]", which a window title would take for its modified mark.
    QString title = m_pDoc->GetTitle();
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title + (m_pDoc->IsModified() ? QStringLiteral("*") : QString()));
}

bool CChildFrame::ShowPrintPreview(QPrinter& printer)
{
    if (m_pPreview)
        return true;
    if (!m_pDoc->GetPage() || !printer.isValid())
        return false;
    auto* panel = new QWidget(m_pStack);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(panel);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    m_pPreview = new QPrintPreviewWidget(&printer, panel);
    m_pPreview->setZoomMode(QPrintPreviewWidget::FitInView);
    layout->addWidget(m_pPreview, 1);
    // The bar's print and close go through the main frame, which prints from the preview and
    // closes it as its commands do.
    const auto command = [](int id) {
        if (CMainFrame* frame = CMainFrame::Instance())
            frame->OnCommand(id);
    };
    bar->addAction(ImageString(40426), this, [command] { command(CToviImageView::ID_FILE_PRINT); });
    bar->addAction(ImageString(40427), m_pPreview, &QPrintPreviewWidget::zoomIn);
    bar->addAction(ImageString(40428), m_pPreview, &QPrintPreviewWidget::zoomOut);
    bar->addAction(ImageString(40425), this, [command] { command(CToviImageView::ID_FILE_PRINT_PREVIEW); });
    // The preview's pages are drawn by the view's own printing, and follow the document's changes.
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, m_pView, [this](QPrinter* target) {
        m_pView->OnPrint(*target);
    });
    connect(m_pDoc, &CToviImageDoc::Updated, m_pPreview, &QPrintPreviewWidget::updatePreview);
    connect(m_pDoc, &CToviImageDoc::PagesChanged, m_pPreview, &QPrintPreviewWidget::updatePreview);
    m_pStack->addWidget(panel);
    m_pStack->setCurrentWidget(panel);
    m_pPreview->updatePreview();
    return true;
}

void CChildFrame::ClosePrintPreview()
{
    if (!m_pPreview)
        return;
    QWidget* panel = m_pPreview->parentWidget();
    m_pPreview = nullptr;
    m_pStack->setCurrentWidget(m_pView);
    // Later: the close may come from a button of the panel itself.
    panel->deleteLater();
    m_pView->setFocus();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_pDoc->SaveModified(true)) {
        event->ignore();
        return;
    }
    m_pDoc->OnCloseDocument();
    QMdiSubWindow::closeEvent(event);
}
