/*
 * Holds a page's pixels and, keyed by id, the selections floating over them. A selection is built
 * from a copy of the page or a given picture, gets its region and offset, and enters the map last,
 * so a failed step leaves the map unchanged. Merging mixes it into the page and erases it. Offsets
 * and page points count y from the top, CxImage rows from the bottom.
 */
#include "Image.h"

#include "BgrColor.h"

#include <QPainter>

Image::Image(int32_t nWidth, int32_t nHeight)
{
    Create(nWidth, nHeight);
}

Image::Image(const Image& other) : CxImage(other), m_nNextId(other.m_nNextId)
{
    for (const auto& [id, selection] : other.m_selections) {
        auto copy = std::make_unique<Selection>(*selection);
        // The copied selection would otherwise still name the other image as its owner.
        copy->SetOwner(this);
        m_selections[id] = std::move(copy);
    }
}

bool Image::MakeSelection(const std::vector<QPoint>& points, int32_t id, int shape)
{
    if (points.empty())
        return false;
    auto selection = std::make_unique<Selection>(this);
    static_cast<CxImage&>(*selection) = static_cast<const CxImage&>(*this);
    // Clipped to the page, so the region's box is that of the pixels cut out and the selection
    // lies where they came from.
    if (!selection->SetRegion(points, shape, QRect(0, 0, int32_t(GetWidth()), int32_t(GetHeight()))))
        return false;
    const QRect box = selection->Region().boundingRect();
    // QRect's right() is left + width - 1, so 1 is added for an exclusive end: a box 10 wide at 5
    // passes 5 and 15.
    if (!selection->Crop(box.left(), box.top(), box.right() + 1, box.bottom() + 1))
        return false;
    selection->SetOffset(box.left(), box.top());
    m_selections[id] = std::move(selection);
    return true;
}

bool Image::AddDibSelection(int32_t id, const QImage& picture)
{
    if (picture.isNull())
        return false;
    auto selection = std::make_unique<Selection>(this);
    selection->SetImage(picture, GetXDPI(), GetYDPI());
    const int w = picture.width(), h = picture.height();
    selection->SetRegion({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)}, Selection::Polygon, picture.rect());
    selection->SetOffset(0, 0);
    m_selections[id] = std::move(selection);
    return true;
}

Selection* Image::FindSelection(int32_t id) const
{
    const auto it = m_selections.find(id);
    return it == m_selections.end() ? nullptr : it->second.get();
}

bool Image::DeleteSelection(int32_t id)
{
    return m_selections.erase(id) > 0;
}

bool Image::MergeSelection(int32_t id)
{
    Selection* selection = FindSelection(id);
    if (!selection)
        return false;
    int32_t ox = 0, oy = 0;
    selection->GetOffset(ox, oy);
    // Turns the top offset into a bottom one: on a page 100 high, a selection 20 high at oy 10
    // goes to row 70.
    MixFrom(*selection, ox, int32_t(GetHeight()) - oy - int32_t(selection->GetHeight()));
    return DeleteSelection(id);
}

bool Image::MergeAllSelections()
{
    // A successful merge erases its entry, so the loop ends; begin() is taken afresh because that
    // iterator is then invalid.
    while (!m_selections.empty()) {
        if (!MergeSelection(m_selections.begin()->first))
            return false;
    }
    return true;
}

void Image::PaintWithSelections(QPainter& painter, const QRect& area)
{
    const QRect part = area.isNull() ? QRect(0, 0, int(GetWidth()), int(GetHeight())) : area;
    painter.drawImage(part.topLeft(), MakeBitmap(part));
    // Selections are drawn without regard to area, which limits only the page bitmap.
    for (auto& entry : m_selections)
        entry.second->DrawFloating(painter);
}

QRgb Image::PagePixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= int(GetWidth()) || y >= int(GetHeight()))
        return qRgb(255, 255, 255);
    return RgbOfColor(GetPixelColor(x, int(GetHeight()) - y - 1));
}
