#pragma once
// The editor's main window: the ribbon with its application menu and two categories (home: file,
// rotation, view, pages, windows; drawing: edit, tools, line and brush styles, colours), the page
// box of the active document, the fore- and back-colour buttons, the document windows as tabs,
// and the status pane that shows the mouse position.
#include <QMainWindow>
#include <QList>

class CChildFrame;
class CMFCRibbonBar;
class CMFCRibbonColorButton;
class CMFCRibbonGallery;
class CToviImageView;
class QComboBox;
class QLabel;
class QMdiArea;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum : int {
        ID_PAGE_BOX = 32799,
        ID_PAGE_PREV = 32800,
        ID_PAGE_NEXT = 32801,
        ID_FORE_COLOR = 32793,
        ID_BACK_COLOR = 32795,
        ID_SWAP_COLORS = 32792,
        ID_WINDOWS = 123,
        ID_APP_ABOUT = 57664,
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_CLOSE = 57602,
        ID_FILE_SAVE = 57603,
        ID_FILE_SAVE_AS = 57604,
        ID_FILE_PRINT_SETUP = 57606,
        ID_APP_EXIT = 57665,
    };
    struct NamedColor {
        const char* name;
        uint32_t rgb; // 0xRRGGBB as the colour tables are written
    };

    CMainFrame();
    ~CMainFrame() override;
    // The one main frame of the process, or none.
    static CMainFrame* Instance();

    void FillPageBox(int count);
    void SelectPage(int index);
    int GetSelectedPage() const;
    // Colours as 0x00BBGGRR.
    uint32_t GetForeColor() const;
    uint32_t GetBackColor() const;

    QMdiArea* MdiArea() const { return m_pMdi; }
    CChildFrame* ActiveChild() const;
    CToviImageView* ActiveView() const;
    CMFCRibbonBar* Ribbon() const { return m_pRibbon; }
    // The ribbon's element of the command, or null.
    QWidget* Element(int id) const;
    // Runs a command of the frame, the active view or its document.
    void OnCommand(int id);
    // Enables and checks the commands by the active window.
    void UpdateCommands();

    // The theme, shade and standard colours of the colour buttons, in their order.
    static const QVector<NamedColor>& ColorList();

public slots:
    // which 0 sets the fore colour, 1 the back colour; any other changes none. color 0x00BBGGRR.
    void SetColor(int which, uint32_t color);
    void ShowMousePos(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitializeRibbon();
    CMFCRibbonColorButton* MakeColorButton(int id, const QString& label, const QColor& color);
    void AddPrintMenu();
    void AddRecentFilesArea();
    void OnFileOpen();
    // Prints the child's page on the application's printer, after the print dialog when ask.
    void OnFilePrint(CChildFrame* child, bool ask);
    void OnFilePrintPreview(CChildFrame* child);

    QMdiArea* m_pMdi = nullptr;
    CMFCRibbonBar* m_pRibbon = nullptr;
    QComboBox* m_pPageBox = nullptr;
    CMFCRibbonColorButton* m_pForeButton = nullptr;
    CMFCRibbonColorButton* m_pBackButton = nullptr;
    CMFCRibbonGallery* m_pLineStyle = nullptr;
    CMFCRibbonGallery* m_pBrushStyle = nullptr;
    QLabel* m_pMousePane = nullptr;
    // The commands the ribbon and the keys run, enabled and checked by the active window.
    QList<int> m_commands;
};
