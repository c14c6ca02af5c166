/*
 * A vertical splitter whose bars ignore the mouse inside a band around the top pane's lower edge.
 * createHandle makes each bar a FrozenBandHandle, which passes the pointer's screen position to
 * DropsPoint before letting the base class react. Screen coordinates are used throughout, so bar
 * and pane positions can be compared directly.
 */
#include "CToviSplitWnd.h"
#include <QMouseEvent>
#include <QSplitterHandle>

namespace {

// A bar that asks its splitter before it reacts to the mouse.
class FrozenBandHandle : public QSplitterHandle {
public:
    FrozenBandHandle(Qt::Orientation orientation, CToviSplitWnd* parent)
        : QSplitterHandle(orientation, parent), m_pSplitter(parent)
    {
        // Without tracking, moves arrive only while a button is held, and the cursor could not
        // change on mere hovering.
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pSplitter->DropsPoint(event->globalPosition().toPoint())) {
            // During a drag that enters the band the cursor is left alone; the move is dropped all
            // the same.
            if (!(event->buttons() & Qt::LeftButton))
                setCursor(Qt::ArrowCursor);
            return;
        }
        setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        QSplitterHandle::mouseMoveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A dropped press never reaches the base class, so no drag starts. Other buttons pass
        // through.
        if (event->button() == Qt::LeftButton && m_pSplitter->DropsPoint(event->globalPosition().toPoint()))
            return;
        QSplitterHandle::mousePressEvent(event);
    }

private:
    CToviSplitWnd* m_pSplitter;
};

} // namespace

CToviSplitWnd::CToviSplitWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent) { setChildrenCollapsible(false); }

QRect CToviSplitWnd::FrozenBand() const
{
    const QWidget* top = count() > 0 ? widget(0) : nullptr;
    if (!top)
        return QRect();
    // Recomputed on every use, so it follows the top pane when the window is resized.
    const QRect pane(top->mapToGlobal(QPoint(0, 0)), top->size());
    const int bottom = pane.top() + pane.height();
    // The corners are inclusive, hence the minus one. A pane with top 100 and height 80 ends at
    // 180, so the band covers rows 160 to 219.
    return QRect(QPoint(pane.left(), bottom - 20), QPoint(pane.left() + pane.width() - 1, bottom + 40 - 1));
}

bool CToviSplitWnd::DropsPoint(const QPoint& globalPos) const
{
    if (count() == 0)
        return true;
    return FrozenBand().contains(globalPos);
}

QSplitterHandle* CToviSplitWnd::createHandle() { return new FrozenBandHandle(orientation(), this); }
