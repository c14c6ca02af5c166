/*
 * Loads one bitmap per button state, picks one at each paint and turns a release over the button
 * into a posted Command signal. SetBitmaps stores the ids and source rectangle, then Reload
 * fetches the pictures and sizes the widget. Press and hover state come from the base class, while
 * the check state is kept here.
 */
#include "CButtonEx.h"
#include "CPainter.h"
#include <QBitmap>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Indexes of the bitmap arrays; the State values are one higher, hence the m_nState - 1 when
// drawing.
enum { Normal, Hover, Pressed, Disabled, Mask };
}

CButtonEx::CButtonEx(QWidget* parent) : CBaseWnd(parent)
{
    m_strClassName = QStringLiteral("ButtonEx");
    ModifyWndFlags(0, FlagParentBackground | FlagHover);
}

bool CButtonEx::SetBitmaps(int normal, int hover, int pressed, int disabled, int mask, COLORREF, int left, int top,
                           int right, int bottom)
{
    const int ids[5] = {normal, hover, pressed, disabled, mask};
    std::copy(ids, ids + 5, m_nBitmapIds);
    // Right and bottom are exclusive: left 0 and right 16 give a width of 16. Four zeros give an
    // empty rectangle, and Face then takes the whole normal bitmap.
    m_rcSource = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    Reload();
    return true;
}

void CButtonEx::Reload()
{
    for (int i = Normal; i <= Disabled; ++i)
        m_bitmaps[i] = LoadBitmapRes(m_nBitmapIds[i]);
    m_bitmaps[Mask] = m_nBitmapIds[Mask] != 0 ? LoadBitmapRes(m_nBitmapIds[Mask]) : QPixmap();
    resize(Face().size());
    // The mask's key-coloured pixels are cut out of the button, so that clicks there miss it.
    if ((GetWndFlags() & FlagMaskRegion) && !m_bitmaps[Mask].isNull()) {
        const QImage face = m_bitmaps[Mask].toImage().copy(Face());
        // (Qt's mono mask marks the matched colour with the bit that QBitmap reads as cut out.)
        setMask(QBitmap::fromImage(face.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor)));
    }
}

QRect CButtonEx::Face() const { return m_rcSource.isEmpty() ? m_bitmaps[Normal].rect() : m_rcSource; }

void CButtonEx::SetCheck(int check)
{
    const bool checked = check != 0;
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    update();
}

// The skin colour broadcast arrives here, so the bitmaps are loaded anew before the repaint.
void CButtonEx::Redraw()
{
    Reload();
    CBaseWnd::Redraw();
}

void CButtonEx::DrawWnd(QPainter& dc)
{
    if (m_bitmaps[Normal].isNull())
        return;
    // The order sets the priority: disabled beats pressed or checked, which beats hovered.
    if (!isEnabled())
        m_nState = StateDisabled;
    else if (((GetWndFlags() & FlagCheckBox) && m_bChecked) || IsPressed())
        m_nState = StatePressed;
    else if (IsHovered())
        m_nState = StateHover;
    else
        m_nState = StateNormal;
    CPainter(&dc).DrawTransparent(m_bitmaps[m_nState - 1], Face(), GetSkinColor(2), rect());
}

void CButtonEx::mousePressEvent(QMouseEvent* event)
{
    update();
    CBaseWnd::mousePressEvent(event);
}

void CButtonEx::mouseReleaseEvent(QMouseEvent* event)
{
    // IsPressed has to be read before the base handler below clears it.
    if (event->button() == Qt::LeftButton && IsPressed()) {
        update();
        if (GetNotifyWnd() && rect().contains(event->position().toPoint())) {
            if (GetWndFlags() & FlagCheckBox)
                m_bChecked = !m_bChecked;
            // Posted, as a click of a standard button arrives after the release is handled.
            QMetaObject::invokeMethod(this, [this] { emit Command(GetDlgCtrlID(), BN_CLICKED); }, Qt::QueuedConnection);
        }
    }
    CBaseWnd::mouseReleaseEvent(event);
}
