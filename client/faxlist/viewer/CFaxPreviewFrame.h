#pragma once

#include "CToolbarEx.h"

#include <QMainWindow>
#include <QString>

class CFaxPreview;
class QAction;
class QLineEdit;

// Tells the next preview frame which page toolbar it carries: set to true right before a compose
// window is made, to false right before any other window that shows a fax.
extern bool g_bComposePreview;

// The frame that carries a page viewer with its page toolbar: zoom, rotation, paging, the page
// box that shows "page/count" and takes a page number, and the editing buttons of the window that
// hosts it. Commands of windows that do not exist yet stay disabled.
class CFaxPreviewFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CFaxPreviewFrame(QWidget* parent = nullptr);

    CFaxPreview* GetPreview() const { return m_pPreview; }
    // False for an empty path; otherwise the viewer's answer.
    bool OpenFax(const QString& strPath, int nFaxID, bool bNoAudit);
    bool ReloadFax();
    void CloseFax();

    bool m_bCompose = false;

    CToolbarEx* PageBar() const { return m_wndPageBar; }
    QLineEdit* PageBox() const { return m_wndPageBar->PageBox(); }
    QAction* Action(int nID) const { return m_wndPageBar->Action(nID); }

public slots:
    void OnPageCounter(int nCurPage, int nPageCount);
    // The page box's Enter and the go-to-page command.
    void OnGotoPage();
    // Enables every button as the viewer allows now.
    void UpdateCommandUI();

private:
    void OnCmdMsg(int nID);

    CFaxPreview* m_pPreview = nullptr;
    CToolbarEx* m_wndPageBar = nullptr;
};
