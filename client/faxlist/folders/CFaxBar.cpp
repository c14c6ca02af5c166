#include "CFaxBar.h"

#include "CDlgLBAdv.h"

#include <QContextMenuEvent>

CFaxBar::CFaxBar(QWidget* parent) : QWidget(parent), m_tree(new CFaxTree(true, this)), m_banner(new CDlgLBAdv(this))
{
    setObjectName(QStringLiteral("CFaxBar"));
    m_tree->setObjectName(QStringLiteral("4000"));
    m_banner->setWindowFlags(Qt::Widget);
    m_banner->show();
    m_tree->BuildFolderTree();
}

// The banner is a child here, not a pop-up, so it moves with the bar by itself; only the split
// between tree and banner needs keeping.
void CFaxBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = m_banner->GetBannerHeight();
    m_tree->setGeometry(0, 0, width(), height() - h);
    m_banner->setGeometry(0, height() - h, width(), h);
}

void CFaxBar::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
