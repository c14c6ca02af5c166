#pragma once
// One page as the editor holds it: the page image with its floating selections, kept under
// integer ids and painted and merged in ascending id order. A copy of a page (undo snapshots, the
// print and save copies) carries its own copies of the selections under the same ids.
#include "CxImage.h"
#include "Selection.h"

#include <QPoint>
#include <QRect>
#include <map>
#include <memory>
#include <vector>

class QPainter;

class Image : public CxImage {
public:
    Image() = default;
    // A blank page of the size, 24-bit colour.
    Image(int32_t nWidth, int32_t nHeight);
    Image(const Image& other);
    Image& operator=(const Image&) = delete;

    // The next free selection id (a view takes one; the first is 1).
    int32_t TakeSelectionId() { return ++m_nNextId; }

    // Cuts out a selection of the shape through the page points under id (replacing one held
    // there); false when no region or no pixels result.
    bool MakeSelection(const std::vector<QPoint>& points, int32_t id, int shape);
    // A selection of the picture at the page's top-left corner, under id; the page beneath stays.
    bool AddDibSelection(int32_t id, const QImage& picture);
    Selection* FindSelection(int32_t id) const;
    bool DeleteSelection(int32_t id);
    void DeleteAllSelections() { m_selections.clear(); }
    // Writes the selection's whole rectangle into the page at its offset and removes it.
    bool MergeSelection(int32_t id);
    bool MergeAllSelections();
    const std::map<int32_t, std::unique_ptr<Selection>>& Selections() const { return m_selections; }

    // The page's part within area (top-down page pixels; all of it when area is null), then every
    // selection.
    void PaintWithSelections(QPainter& painter, const QRect& area = QRect());
    // The page's colour at a top-down page point as 0xffRRGGBB (white outside the page).
    QRgb PagePixel(int x, int y) const;

private:
    int32_t m_nNextId = 0;
    std::map<int32_t, std::unique_ptr<Selection>> m_selections;
};
