/*
 * Fits the panels of one tab into the width it gets. Measure tries each panel at each level and
 * caches the sizes; the size hints and Arrange work from that cache, and Arrange alone decides the
 * levels that stay. InvalidateArrangement drops the cache and, on a visible category, arranges at
 * once. Show and resize arrange when the cache is gone or the width differs from the one last
 * arranged for.
 */
#include "CMFCRibbonCategory.h"

#include "CMFCRibbonBar.h"
#include "CMFCRibbonPanel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>

#include <algorithm>

namespace {
QPixmap StripImage(const QPixmap& strip, int nSize, int nIndex)
{
    // Only a whole cell counts: index 2 at size 16 is cut from x 32 and needs a strip at least 48
    // wide, otherwise the image is null.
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
    // The row does not bound the category's size: its hints are the measured ones below, so a
    // window may be narrower than the unreduced panels.
    m_pRow->setSizeConstraint(QLayout::SetNoConstraint);
    // The stretch stays the last item, which AddPanel relies on when it inserts at count() - 1.
    // The first panel lands at 0; for the second, the line goes to 1, the panel to 2, and the
    // stretch moves to 3.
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
    InvalidateArrangement();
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

void CMFCRibbonCategory::InvalidateArrangement()
{
    m_bMeasured = false;
    updateGeometry();
    if (isVisible())
        Arrange();
}

// Const for the sake of the size hints, yet it switches the panels through their levels to ask
// each for its size; every panel gets its former level back.
void CMFCRibbonCategory::Measure() const
{
    m_sizes.assign(m_panels.size(), LevelSizes());
    m_nHeight = 0;
    int nWidths = 0;
    for (size_t i = 0; i < m_panels.size(); ++i) {
        CMFCRibbonPanel* panel = m_panels[i];
        const CMFCRibbonPanel::Level nKept = panel->GetLevel();
        for (int nLevel = 0; nLevel < CMFCRibbonPanel::LEVEL_COUNT; ++nLevel) {
            panel->SetLevel(CMFCRibbonPanel::Level(nLevel));
            m_sizes[i][size_t(nLevel)] = panel->sizeHint();
            // The greatest height over all levels is kept, so reducing a panel does not change the
            // ribbon's height.
            m_nHeight = std::max(m_nHeight, m_sizes[i][size_t(nLevel)].height());
        }
        panel->SetLevel(nKept);
        // The row's hint below is taken with the panels back at their kept levels, so those are
        // the widths to subtract. A row hint of 310 with panels of 100 and 200 leaves 10 for the
        // lines and margins.
        nWidths += m_sizes[i][size_t(nKept)].width();
    }
    // The lines between the panels and the row's margins.
    m_nRowExtra = m_pRow->sizeHint().width() - nWidths;
    const QMargins margins = m_pRow->contentsMargins();
    m_nHeight += margins.top() + margins.bottom();
    m_bMeasured = true;
}

QSize CMFCRibbonCategory::sizeHint() const
{
    if (!m_bMeasured)
        Measure();
    // Counts the panels at their large level whatever level they have now, so the wanted width
    // does not shrink after a reduction.
    int nWidth = m_nRowExtra;
    for (const LevelSizes& sizes : m_sizes)
        nWidth += sizes[CMFCRibbonPanel::LEVEL_LARGE].width();
    return QSize(nWidth, m_nHeight);
}

QSize CMFCRibbonCategory::minimumSizeHint() const
{
    if (!m_bMeasured)
        Measure();
    int nWidth = m_nRowExtra;
    // Takes the narrowest level of each panel rather than the last one, since a further level need
    // not be narrower.
    for (const LevelSizes& sizes : m_sizes)
        nWidth += std::min_element(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) {
                      return a.width() < b.width();
                  })->width();
    return QSize(nWidth, m_nHeight);
}

void CMFCRibbonCategory::Arrange()
{
    if (!m_bMeasured)
        Measure();
    const int nWidth = width();
    // Starts from large each time, not from the present levels, so panels grow back when the
    // window gets wider.
    std::vector<CMFCRibbonPanel::Level> levels(m_panels.size(), CMFCRibbonPanel::LEVEL_LARGE);
    // Summed afresh after every step. With 10 extra and two panels 100 wide large and 60 small,
    // 210 is needed; at width 180 the right panel alone goes small, giving 170, and the left stays
    // large. At width 120 both go small, 130, and the next round starts again at the right.
    const auto needed = [this, &levels] {
        int nNeeded = m_nRowExtra;
        for (size_t i = 0; i < levels.size(); ++i)
            nNeeded += m_sizes[i][size_t(levels[i])].width();
        return nNeeded;
    };
    // Each round takes one level further, the rightmost panel first, and stops once all fit; a
    // level that would not make a panel narrower is passed over.
    for (int nLevel = CMFCRibbonPanel::LEVEL_SMALL; nLevel < CMFCRibbonPanel::LEVEL_COUNT; ++nLevel)
        for (size_t i = levels.size(); i-- > 0 && needed() > nWidth;)
            if (m_sizes[i][size_t(nLevel)].width() < m_sizes[i][size_t(levels[i])].width())
                levels[i] = CMFCRibbonPanel::Level(nLevel);
    for (size_t i = 0; i < levels.size(); ++i)
        m_panels[i]->SetLevel(levels[i]);
    m_nArrangedWidth = nWidth;
    // Places the panels now instead of waiting for the posted layout request.
    m_pRow->activate();
}

void CMFCRibbonCategory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone does not affect the levels, so it is not arranged for.
    if (!m_bMeasured || width() != m_nArrangedWidth)
        Arrange();
}

void CMFCRibbonCategory::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_bMeasured || width() != m_nArrangedWidth)
        Arrange();
}

void CMFCRibbonCategory::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either change can alter what the panels measure, so the cached sizes no longer hold.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        InvalidateArrangement();
}
