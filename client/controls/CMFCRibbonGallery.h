#pragma once
// A ribbon button that opens a palette of pictures (one strip of equal squares, so many per row);
// choosing one selects it and reports the gallery's command.
#include <QPixmap>
#include <QToolButton>

class CMFCRibbonGallery : public QToolButton {
    Q_OBJECT
public:
    CMFCRibbonGallery(int nID, const QString& text, const QPixmap& palette, int nItemSize, int nColumns,
                      QWidget* parent = nullptr);

    int GetCount() const { return m_nCount; }
    // The selected item, -1 when none.
    int GetSelectedItem() const { return m_nSelected; }
    void SelectItem(int nIndex);

signals:
    void ItemChosen(int nIndex);

private:
    int m_nCount;
    int m_nSelected = -1;
};
