#pragma once
// One tab of the ribbon: its panels side by side and the image strips its buttons take their
// pictures from. When the panels do not fit its width, they are reduced in rounds, the rightmost
// panel first in each: large buttons to small ones while that is not enough, and only then small
// buttons to their pictures alone. The ribbon keeps one height whatever the reduction.
#include "CMFCRibbonPanel.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <vector>

class CMFCRibbonBar;
class QHBoxLayout;

class CMFCRibbonCategory : public QWidget {
    Q_OBJECT
public:
    CMFCRibbonCategory(CMFCRibbonBar* bar, const QString& name, const QPixmap& smallImages,
                       const QPixmap& largeImages, int nSmallSize, int nLargeSize);

    CMFCRibbonPanel* AddPanel(const QString& name);
    int GetPanelCount() const { return int(m_panels.size()); }
    CMFCRibbonPanel* GetPanel(int nIndex) const;
    QString GetName() const { return m_strName; }
    CMFCRibbonBar* GetBar() const { return m_pBar; }

    // The image of that index from the strip (null past its end or for a negative index).
    QPixmap GetSmallImage(int nIndex) const;
    QPixmap GetLargeImage(int nIndex) const;
    QSize GetSmallImageSize() const { return QSize(m_nSmallSize, m_nSmallSize); }

    // A panel's elements changed: the panels are measured and arranged again.
    void InvalidateArrangement();

    // The width of the panels unreduced, and the least width they can be reduced to; the height
    // of the tallest panel at any level.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using LevelSizes = std::array<QSize, CMFCRibbonPanel::LEVEL_COUNT>;

    // Sizes of every panel at every level, and what the row adds around them.
    void Measure() const;
    // Chooses and sets each panel's level for the current width.
    void Arrange();

    CMFCRibbonBar* m_pBar;
    QString m_strName;
    QPixmap m_smallImages;
    QPixmap m_largeImages;
    int m_nSmallSize;
    int m_nLargeSize;
    QHBoxLayout* m_pRow;
    std::vector<CMFCRibbonPanel*> m_panels;
    mutable std::vector<LevelSizes> m_sizes;
    mutable int m_nRowExtra = 0;
    mutable int m_nHeight = 0;
    mutable bool m_bMeasured = false;
    int m_nArrangedWidth = -1;
};
