#include "CMFCRibbonCategory.h"

#include "CMFCRibbonBar.h"
#include "CMFCRibbonPanel.h"

#include <QFrame>
#include <QHBoxLayout>

#include <algorithm>

namespace {
QPixmap StripImage(const QPixmap& strip, int nSize, int nIndex)
{
    if (nIndex < 0 || (nIndex + 1) * nSize > strip.width())
        return QPixmap();
    return strip.copy(nIndex * nSize, 0, nSize, std::min(nSize, strip.height()));
}
} // namespace

CMFCRibbonCategory::CMFCRibbonCategory(CMFCRibbonBar* bar, const QString& name, const QPixmap& smallImages,
                                       const QPixmap& largeImages, int nSmallSize, int nLargeSize)
    : QWidget(bar)
    , m_pBar(bar)
    , m_strName(name)
    , m_smallImages(smallImages)
    , m_largeImages(largeImages)
    , m_nSmallSize(nSmallSize)
    , m_nLargeSize(nLargeSize)
{
    m_pRow = new QHBoxLayout(this);
    m_pRow->setContentsMargins(0, 0, 0, 0);
    m_pRow->setSpacing(0);
    m_pRow->addStretch(1);
}

CMFCRibbonPanel* CMFCRibbonCategory::AddPanel(const QString& name)
{
    // Panels stand left to right before the stretch, a line between two of them.
    if (!m_panels.empty()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_pRow->insertWidget(m_pRow->count() - 1, line);
    }
    auto* panel = new CMFCRibbonPanel(this, name);
    m_pRow->insertWidget(m_pRow->count() - 1, panel);
    m_panels.push_back(panel);
    return panel;
}

CMFCRibbonPanel* CMFCRibbonCategory::GetPanel(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPanelCount() ? m_panels[size_t(nIndex)] : nullptr;
}

QPixmap CMFCRibbonCategory::GetSmallImage(int nIndex) const
{
    return StripImage(m_smallImages, m_nSmallSize, nIndex);
}

QPixmap CMFCRibbonCategory::GetLargeImage(int nIndex) const
{
    return StripImage(m_largeImages, m_nLargeSize, nIndex);
}
