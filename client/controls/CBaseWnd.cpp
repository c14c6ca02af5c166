/*
 * Keeps a shared list of the live controls and one default skin folder, and paints each control by
 * way of an off-screen picture. The constructor and destructor keep the list in step with the
 * controls' lives, and the colour broadcast walks it to call Redraw. Painting runs from paintEvent
 * through an optional parent background to the virtual DrawWnd. The mouse handlers keep the hover
 * and press state that a derived DrawWnd can read, so an override of them has to call the base
 * version.
 */
#include "CBaseWnd.h"
#include "SkinBitmap.h"
#include "SkinProfile.h"
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

std::vector<CBaseWnd*>& Instances()
{
    static std::vector<CBaseWnd*> instances;
    return instances;
}

QString& SkinFolder()
{
    static QString folder;
    return folder;
}

} // namespace

CBaseWnd::CBaseWnd(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    Instances().push_back(this);
}

CBaseWnd::~CBaseWnd()
{
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool CBaseWnd::Create(QWidget* parent, const QRect& rect, int id)
{
    setParent(parent);
    setGeometry(rect);
    m_nID = id;
    setObjectName(QString::number(id));
    if (!m_pNotifyWnd && parent)
        m_pNotifyWnd = parent;
    // setParent hides a widget, so it has to be shown again.
    show();
    return true;
}

// Removal comes first, so a bit in both arguments ends up set: flags 0x6 with remove 0x3 and add
// 0x1 become 0x5.
CBaseWnd& CBaseWnd::ModifyWndFlags(quint32 remove, quint32 add)
{
    m_dwFlags = (m_dwFlags & ~remove) | add;
    return *this;
}

void CBaseWnd::Redraw() { update(); }

void CBaseWnd::DrawWnd(QPainter&) {}

void CBaseWnd::OnMouseLeave()
{
    m_bHovered = false;
    update();
}

QPixmap CBaseWnd::LoadBitmapRes(int id) const
{
    return LoadSkinBitmap(id, m_strResourceFolder.isEmpty() ? SkinFolder() : m_strResourceFolder);
}

void CBaseWnd::SetSkinResourceInstance(const QString& folder) { SkinFolder() = folder; }

void CBaseWnd::SetSkinBaseColor(int flag, COLORREF color)
{
    if (flag != 0)
        return;
    // Stored before the broadcast, so that a redraw which reads the profile finds the new colour.
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, uint(color));
    BroadcastSkinColorChanged(WM_SKIN_COLORCHANGED);
}

void CBaseWnd::BroadcastSkinColorChanged(unsigned int code, quintptr, qintptr)
{
    if (code != WM_SKIN_COLORCHANGED)
        return;
    // A control's redraw may create or destroy others; walk a copy.
    const std::vector<CBaseWnd*> list = Instances();
    // The copied pointer is compared with the live list before use, so a control destroyed during
    // the walk is skipped.
    for (CBaseWnd* control : list)
        if (std::find(Instances().begin(), Instances().end(), control) != Instances().end())
            control->Redraw();
}

void CBaseWnd::EnsureBackBuffer()
{
    if (size().isEmpty())
        return;
    if (m_backBuffer.size() != size())
        m_backBuffer = QPixmap(size());
}

void CBaseWnd::paintEvent(QPaintEvent*)
{
    QPixmap temporary;
    QPixmap* picture = &temporary;
    if (m_dwFlags & FlagBackBuffer) {
        EnsureBackBuffer();
        if (m_backBuffer.isNull())
            return;
        picture = &m_backBuffer;
    } else {
        if (size().isEmpty())
            return;
        temporary = QPixmap(size());
    }
    // A persistent buffer still holds the previous paint, which would show through wherever
    // DrawWnd leaves pixels untouched.
    picture->fill(Qt::transparent);
    {
        QPainter memDC(picture);
        if (m_dwFlags & FlagParentBackground)
            if (auto* parent = qobject_cast<CBaseWnd*>(parentWidget()))
                parent->OnDrawParentBk(this, memDC, rect());
        DrawWnd(memDC);
    }
    QPainter(this).drawPixmap(0, 0, *picture);
}

int CBaseWnd::OnDrawParentBk(QWidget* child, QPainter& dc, const QRect& childRect)
{
    if (m_backBuffer.isNull())
        return 0;
    // For a child placed at (10, 5) in this control, its own (0, 0) maps to (10, 5) in the buffer.
    const QPoint from = mapFromGlobal(child->mapToGlobal(childRect.topLeft()));
    dc.drawPixmap(childRect.topLeft(), m_backBuffer, QRect(from, childRect.size()));
    return 0;
}

void CBaseWnd::mouseMoveEvent(QMouseEvent* event)
{
    if ((m_dwFlags & FlagHover) && !m_bHovered) {
        m_bHovered = true;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CBaseWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void CBaseWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = false;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CBaseWnd::leaveEvent(QEvent* event)
{
    if (m_dwFlags & FlagHover)
        OnMouseLeave();
    QWidget::leaveEvent(event);
}

void CBaseWnd::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
