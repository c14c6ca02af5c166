#pragma once
// One tab of the ribbon: its panels side by side and the image strips its buttons take their
// pictures from.
#include <QPixmap>
#include <QWidget>

#include <vector>

class CMFCRibbonBar;
class CMFCRibbonPanel;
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

private:
    CMFCRibbonBar* m_pBar;
    QString m_strName;
    QPixmap m_smallImages;
    QPixmap m_largeImages;
    int m_nSmallSize;
    int m_nLargeSize;
    QHBoxLayout* m_pRow;
    std::vector<CMFCRibbonPanel*> m_panels;
};
