#pragma once
// The frame the compose, approval and reading windows share: the pages in the preview frame as
// its client, their pane fixed at the top over them (it cannot be moved, floated or closed and has
// no title), the status bar with the lock indicators, and the states of their commands brought up
// to date twice a second and whenever the window becomes active, since they follow the
// connection, the permissions and the viewer, which change on their own. Their ribbons share the
// application button and the strips of command pictures.
#include <QDockWidget>
#include <QMainWindow>

#include <list>
#include <utility>
#include <vector>

class CFaxPreview;
class CFaxPreviewFrame;
class CMFCRibbonBar;
class CMFCRibbonCategory;
class QLabel;
class QTimer;

class CPaneFrame : public QMainWindow {
    Q_OBJECT
public:
    enum {
        ID_APP_BUTTON = 1132,
        ID_STATUS_BAR = 59393,
    };

    explicit CPaneFrame(QWidget* parent = nullptr);

    CFaxPreviewFrame* PreviewFrame() const { return m_pPreviewFrame; }
    // The page viewer of the preview frame.
    CFaxPreview* GetPreview() const;

    // Enables (and checks) the window's commands as they may run now; the lock indicators follow
    // the keys (ShowIndicators).
    virtual void UpdateCommandUI() = 0;

    // The process-wide lists of one kind of window (oldest first): each window repainted with all
    // its children (the look changed); each asked to close, newest first, from a copy of the list,
    // which every window leaves as it closes, until one keeps itself open.
    template <class Frame>
    static void RedrawFrames(const std::list<Frame*>& frames)
    {
        RedrawFrames(std::vector<CPaneFrame*>(frames.begin(), frames.end()));
    }
    template <class Frame>
    static bool CloseFrames(const std::list<Frame*>& frames)
    {
        return CloseFrames(std::vector<CPaneFrame*>(frames.begin(), frames.end()));
    }
    static void RedrawFrames(const std::vector<CPaneFrame*>& frames);
    // False when a window kept itself open; those older than it were not asked.
    static bool CloseFrames(const std::vector<CPaneFrame*>& frames);

protected:
    // The application button's picture and its size, and the strips of 16 x 16 and 32 x 32
    // command pictures (skin bitmaps).
    static constexpr int kAppButtonBitmap = 119;
    static constexpr int kAppButtonSize = 45;
    static constexpr int kLargeImages = 120;
    static constexpr int kSmallImages = 121;

    // The window's pane, made in its dock (named by nID) with the arguments given and the dock as
    // its parent, docked at the top and set up (InitPane).
    template <class Pane, class... Args>
    Pane* DockPane(int nID, Args&&... args)
    {
        QDockWidget* dock = NewPaneDock(nID);
        auto* pane = new Pane(std::forward<Args>(args)..., dock);
        dock->setWidget(pane);
        addDockWidget(Qt::TopDockWidgetArea, dock);
        pane->InitPane();
        return pane;
    }
    // The window's ribbon, its menu widget: the application button (tooltip nMenuText) and one
    // category (nCategoryText) drawn from the strips of command pictures, returned to fill.
    std::pair<CMFCRibbonBar*, CMFCRibbonCategory*> CreateFaxRibbon(unsigned int nMenuText, unsigned int nCategoryText);
    // The status bar (named by its id) with the three lock indicators at its right end.
    void CreateStatusBar();
    void ShowIndicators();
    // From now on the commands' states follow on their own.
    void StartCommandUpdates();

    // The updates stop with the window.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QDockWidget* NewPaneDock(int nID);

    CFaxPreviewFrame* m_pPreviewFrame;
    QTimer* m_pUpdateTimer = nullptr;
    std::vector<QLabel*> m_indicators;
};
