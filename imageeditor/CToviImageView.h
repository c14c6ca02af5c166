#pragma once
// The scrolling view of one document: it paints the current page with its floating selections,
// hands the mouse gestures to the chosen drawing tool, and carries the zoom, rotation,
// clipboard, undo and redo and printing commands of the page. A client point maps to the page by
// adding the scroll position and dividing by the display factor, and the page is painted scaled
// by the same factor, each client pixel showing the page pixels that map to it.
#include "TextFormat.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

class CDlgText;
class CGDIText;
class CToviImageDoc;
class QPrinter;

class CToviImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Command ids of the view.
    enum : int {
        ID_ZOOM_IN = 32771,
        ID_ZOOM_RESET = 32772,
        ID_ZOOM_OUT = 32773,
        ID_TOOL_MOVE = 32774,
        ID_TOOL_RECT_SELECT = 32775,
        ID_TOOL_ELLIPSE_SELECT = 32776,
        ID_TOOL_FREE_SELECT = 32777,
        ID_TOOL_PENCIL = 32778,
        ID_TOOL_ERASER = 32779,
        ID_TOOL_BRUSH = 32780,
        ID_TOOL_FILL = 32781,
        ID_TOOL_PICKER = 32782,
        ID_TOOL_LINE = 32783,
        ID_TOOL_ELLIPSE = 32784,
        ID_TOOL_FILLED_ELLIPSE = 32785,
        ID_TOOL_RECTANGLE = 32786,
        ID_TOOL_FILLED_RECTANGLE = 32787,
        ID_TOOL_TEXT = 32788,
        ID_LINE_STYLE = 32802,
        ID_BRUSH_STYLE = 32803,
        ID_ROTATE_LEFT = 32804,
        ID_ROTATE_RIGHT = 32805,
        ID_EDIT_COPY = 57634,
        ID_EDIT_CUT = 57635,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_FILE_PRINT = 57607,
        ID_FILE_PRINT_DIRECT = 57608,
        ID_FILE_PRINT_PREVIEW = 57609,
    };
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;

    explicit CToviImageView(CToviImageDoc* doc, QWidget* parent = nullptr);
    ~CToviImageView() override;

    CToviImageDoc* GetDocument() const { return m_pDoc; }

    // Runs a command of the view; false when the view has no such command.
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;

    double GetZoomFactor() const { return m_dZoom; }
    int GetCurrentTool() const { return m_nCurrentTool; }
    int32_t GetSelectionId() const { return m_nSelectionId; }
    bool HasSelection() const;

    QPoint ClientToPage(QPoint client) const;
    // The page's colour at a page point (0 without a page).
    uint32_t PageColorAt(QPoint page) const;

    // Prints the page with its floating selections, sized as a fax page on paper: 8.3 x 10.6
    // inches for a whole fax page, a shorter page proportionally shorter, a turned page across.
    void OnPrint(QPrinter& printer);
    // The printed size in inches of a page of the size.
    static QSizeF PrintSizeInches(int width, int height);

    // The tool steps of a gesture (client point, button 1 left, 2 right, 0 none).
    void OnToolDown(QPoint point, int button);
    void OnToolMove(QPoint point, int button);
    void OnToolUp(QPoint point, int button);
    void EndTool();

    // The text tool: show the dialog for the box, take the dialog's text and style into the box,
    // and draw the box's text onto the page.
    void OnEditText();
    void OnApplyText();
    void OnCommitText();
    CGDIText* TextBox() const { return m_pTextBox.get(); }
    CDlgText* TextDialog() const { return m_pDlgText; }
    const TextFormat& GetTextFormat() const { return m_textFormat; }

signals:
    // The colour under the picker, for the fore (0) or back (1) colour button.
    void ColorPicked(int which, uint32_t color);
    void MousePosition(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // New scroll sizes, and a repaint of the page's area (top-down page pixels), or of all when
    // area is null.
    void OnUpdate(const QRect& area = QRect());
    // The client rectangle that shows the page's area.
    QRect PageToClient(const QRect& area) const;
    // The page with its floating selections as the view shows it over the client rectangle, and
    // in at the part of the rectangle it covers (the part over the page). A client pixel shows the
    // page pixels from the one ClientToPage maps it to up to the one the next client pixel maps
    // to (that one at least) in their mean colour, so every page pixel counts in one client pixel
    // at any zoom: a line one pixel thin shows in any colour on a page shown smaller, and on a
    // page shown larger every point shows the pixel it maps to.
    QImage PagePicture(const QRect& client, QRect& at) const;
    // The display factor of the zoom step (1.1 to its power, within the limits); with endGesture
    // the gesture under way ends first.
    void SetZoomStep(int step, bool endGesture);
    void SelectTool(int id);
    uint32_t GestureColor(int button) const;
    uint32_t OtherColor(int button) const;
    void MakeViewSelection(int shape);
    void MergeViewSelection();
    void DiscardViewSelection();
    QPoint ScrollPos() const;
    QRect GestureRect(QPoint a, QPoint b) const;
    void UpdateCursor(QPoint point);
    void PostEditText();

    QPointer<CToviImageDoc> m_pDoc;
    int m_nCurrentTool = 0;
    int m_nPreviousTool = 0;
    double m_dZoom = 1.0;
    int m_nZoomStep = 0;
    int32_t m_nSelectionId = 0;
    std::vector<QPoint> m_points;
    int m_nButton = 0;
    // The stroke's bracket was opened by this gesture's button-down.
    bool m_bStrokeOpen = false;
    // The rubber band of the gesture (client points) shown over the page until it ends.
    std::vector<QPoint> m_preview;
    // The text tool's box (client coordinates), the scroll position when it was begun, the style
    // committed text is drawn in, and the dialog, made on first use.
    std::unique_ptr<CGDIText> m_pTextBox;
    QPoint m_textScroll;
    QPoint m_textDown;
    TextFormat m_textFormat;
    CDlgText* m_pDlgText = nullptr;
};

// The brush shape of index 0..7 as a 9 x 9 picture, black where the brush paints, white elsewhere:
// squares of 3, 5, 7 and 9 pixels, then round dots 3 (a plus sign), 5, 7 and 9 pixels across.
QImage LoadBrushShape(int shape);
