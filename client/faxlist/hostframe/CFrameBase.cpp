/*
 * Turns a main window into a pane inside another widget: loading sets title, parent, place and
 * border, then lets OnCreate make the view and tie it to the document, and shows the window last.
 */
#include "CFrameBase.h"

#include "CFrameDocument.h"
#include "UiString.h"

#include <QPainter>

CFrameBase::CFrameBase()
    : QMainWindow(nullptr, Qt::Widget)
{
}

bool CFrameBase::LoadFrameIn(int nIDResource, quint32 dwStyle, const QRect& rect, QWidget* pParentWnd, quint32,
                             CFrameCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    const QString title = LoadUiString(static_cast<unsigned int>(nIDResource));
    if (!title.isEmpty())
        setWindowTitle(title.section(QLatin1Char('\n'), 0, 0));
    setParent(pParentWnd, (dwStyle & WS_CHILD) ? Qt::Widget : Qt::Window);
    setGeometry(rect);
    m_bBorder = (dwStyle & WS_BORDER) != 0;
    // Keeps the view off the outermost pixel, where paintEvent draws the border.
    if (m_bBorder)
        setContentsMargins(1, 1, 1, 1);
    // On failure the frame still exists and is the caller's to delete.
    if (!OnCreate(pContext))
        return false;
    if (dwStyle & WS_VISIBLE) {
        raise();
        show();
    }
    return true;
}

bool CFrameBase::OnCreate(CFrameCreateContext* pContext)
{
    // A frame without a view class is complete as it is; a class that yields no view is a failure.
    if (!pContext || !pContext->m_pNewViewClass)
        return true;
    QWidget* view = pContext->m_pNewViewClass();
    if (!view)
        return false;
    setCentralWidget(view);
    if (pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(view);
    m_pActiveView = view;
    return true;
}

void CFrameBase::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (m_bBorder) {
        QPainter dc(this);
        dc.setPen(palette().color(QPalette::Dark));
        dc.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
