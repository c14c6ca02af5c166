#pragma once

#include "CToolbarEx.h"

#include <QMainWindow>
#include <QString>

class CFaxPreview;
class QAction;
class QLineEdit;
class QSpinBox;

// Tells the next preview frame which page toolbar it carries: set to true right before a compose
// window is made, to false right before any other window that shows a fax.
extern bool g_bComposePreview;

// The frame that carries a page viewer with its page toolbar: zoom, rotation, paging, the page
// box that shows "page/count" and takes a page number, and the editing buttons of the window that
// hosts it. Commands of windows that do not exist yet stay disabled. While the viewer shows a
// header or footer over the page, the position bar beside it moves, applies or drops it.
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
    // Shows the header/footer position bar with its box at 0, or hides it.
    void ShowOverlayBar(bool bShow);

    // The position box's text as the value sent to the viewer: ',' is ignored and the number is
    // read as it starts. False, with v clamped into the box's range, when it lies outside it.
    static bool ReadPositionBox(const QString& text, int& v);

    bool m_bCompose = false;

    CToolbarEx* PageBar() const { return m_wndPageBar; }
    QLineEdit* PageBox() const { return m_wndPageBar->PageBox(); }
    QAction* Action(int nID) const { return m_wndPageBar->Action(nID); }
    CToolbarEx* HeaderBar() const { return m_wndHeaderBar; }
    QSpinBox* HeaderPositionBox() const { return m_wndHeaderPos; }

public slots:
    void OnPageCounter(int nCurPage, int nPageCount);
    // The page box's Enter and the go-to-page command.
    void OnGotoPage();
    // Enables every button as the viewer allows now.
    void UpdateCommandUI();

private:
    void OnCmdMsg(int nID);
    void CreateHeaderBar();
    // The position box changed: the overlay follows a value in range; one out of range is
    // written back clamped, which moves it in turn.
    void OnHeaderPositionChanged(const QString& text);
    void OnHeaderCmdMsg(int nID);
    void SendToPreview(unsigned int msg, int v = 0);
    // The box's position sent with msg; one out of range is put back into the box instead.
    void SendPosition(unsigned int msg, const QString& text);

    CFaxPreview* m_pPreview = nullptr;
    CToolbarEx* m_wndPageBar = nullptr;
    CToolbarEx* m_wndHeaderBar = nullptr;
    QSpinBox* m_wndHeaderPos = nullptr;
};
