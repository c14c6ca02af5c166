#pragma once
// The main window's splitter of three stacked panes (advertisement strip, fax list, preview). The
// bar below the top pane cannot be dragged: mouse presses and moves in a band from 20 pixels above
// to 40 pixels below the top pane's bottom edge, across its width, never reach the splitter, so
// the strip keeps the height the main window gives it.
#include <QSplitter>

class CToviSplitWnd : public QSplitter {
    Q_OBJECT
public:
    explicit CToviSplitWnd(QWidget* parent = nullptr);

    // The band in screen coordinates; empty before the top pane exists.
    QRect FrozenBand() const;
    // Whether a mouse press or move at that screen point is dropped: inside the band, or any
    // point while the splitter has no panes.
    bool DropsPoint(const QPoint& globalPos) const;

protected:
    QSplitterHandle* createHandle() override;
};
