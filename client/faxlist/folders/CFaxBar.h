#pragma once
// The left pane of the main window: the main folder tree above the advertisement banner.
#include "CFaxTree.h"

#include <QWidget>

class CDlgLBAdv;

class CFaxBar : public QWidget {
    Q_OBJECT
public:
    explicit CFaxBar(QWidget* parent = nullptr);

    CFaxTree* Tree() const { return m_tree; }
    CDlgLBAdv* Banner() const { return m_banner; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CFaxTree* m_tree;
    CDlgLBAdv* m_banner;
};
