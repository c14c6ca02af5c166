#pragma once

#include <QMainWindow>
#include <QString>

#include <map>

class CFaxPreview;
class QAction;
class QLineEdit;
class QToolBar;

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

    QToolBar* PageBar() const { return m_wndPageBar; }
    QLineEdit* PageBox() const { return m_wndPageBox; }
    QAction* Action(int nID) const;

public slots:
    void OnPageCounter(int nCurPage, int nPageCount);
    // The page box's Enter and the go-to-page command.
    void OnGotoPage();
    // Enables every button as the viewer allows now.
    void UpdateCommandUI();

private:
    void AddButton(int nID);

    CFaxPreview* m_pPreview = nullptr;
    QToolBar* m_wndPageBar = nullptr;
    QLineEdit* m_wndPageBox = nullptr;
    std::map<int, QAction*> m_actions;
};
