/*
 * Shows a document's page at a zoom and scroll position and turns mouse and command input into
 * drawing operations on it. A gesture runs through OnToolDown, OnToolMove and OnToolUp, which
 * collect client points in m_points, preview them in m_preview and convert them to page pixels
 * when they call the document. The document's Updated signal comes back to OnUpdate, which sets
 * the scroll ranges and schedules the repaint. One floating selection, known by m_nSelectionId,
 * and one text box belong to the view. A pencil, eraser or brush stroke holds an edit bracket open
 * from press to release, and each way out of it has to close that bracket.
 */
#include "CToviImageView.h"

#include "CDlgText.h"
#include "CGDIText.h"
#include "CMainFrame.h"
#include "CToviImageDoc.h"
#include "EditorHelpers.h"
#include "MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace {

constexpr double kZoomStep = 1.1;

// Tests ranges of ids, so the selection tools and the drawn shapes must each stay consecutive in
// the enumeration.
bool IsShapeTool(int tool)
{
    return (tool >= CToviImageView::ID_TOOL_RECT_SELECT && tool <= CToviImageView::ID_TOOL_FREE_SELECT) ||
           (tool >= CToviImageView::ID_TOOL_LINE && tool <= CToviImageView::ID_TOOL_FILLED_RECTANGLE);
}

// The blocks of page pixels that count client pixels from, from + 1, ... show, along one side of
// the page, with the view scrolled by scroll at the zoom: pixel i shows the page pixels from the
// one it maps to (as ClientToPage maps it) up to the one pixel i + 1 maps to, that one pixel at
// least; the blocks of successive pixels so tile the page. They end at the page's far side.
std::vector<std::pair<int, int>> ShownBlocks(int from, int count, int scroll, double zoom, int pageSize)
{
    std::vector<std::pair<int, int>> blocks;
    for (int i = 0; i < count; ++i) {
        const int shown = from + i + scroll;
        const int first = int(shown / zoom);
        // A negative position is tested by itself because truncation would map it to page pixel 0
        // at higher zooms.
        if (shown < 0 || first >= pageSize)
            break;
        // At zoom 2, pixels 0 and 1 both give the block 0 to 1; at zoom 0.5, pixel 0 gives 0 to 2
        // and pixel 1 gives 2 to 4. The end is exclusive.
        blocks.emplace_back(first, std::min(pageSize, std::max(first + 1, int((shown + 1) / zoom))));
    }
    return blocks;
}

} // namespace

// Draws the brush in black on a white 9 by 9 cell, centred on (4, 4); StampBitmap skips the white.
// Shapes 0 to 3 are squares of side 3, 5, 7 and 9, and 4 to 7 are dots of the same sizes. Numbers
// outside are held to the nearest end when the size is chosen.
QImage LoadBrushShape(int shape)
{
    QImage cell(9, 9, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const int sizes[] = {3, 5, 7, 9};
    const int size = sizes[std::clamp(shape, 0, 7) % 4];
    const double r = size / 2.0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int dx = x - 4, dy = y - 4;
            const bool inSquare = std::abs(dx) <= size / 2 && std::abs(dy) <= size / 2;
            // The smallest dot is a plus sign. For size 5 the limit is 6.25 - 0.5 = 5.75, so (2,
            // 1) with 5 is in and (2, 2) with 8 is out.
            const bool inDot = size == 3 ? (dx == 0 || dy == 0) && inSquare : (dx * dx + dy * dy) <= r * r - 0.5;
            if (shape < 4 ? inSquare : inDot)
                cell.setPixel(x, y, qRgb(0, 0, 0));
        }
    return cell;
}

CToviImageView::CToviImageView(CToviImageDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDoc(doc)
{
    // Without tracking, moves would arrive only while a button is down, and the cursor and the
    // position display need them all the time.
    viewport()->setMouseTracking(true);
    // Qt then does not clear the background, so paintEvent has to cover the whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    connect(doc, &CToviImageDoc::Updated, this, &CToviImageView::OnUpdate);
    // The view's floating selection is kept in the page under an id of its own.
    m_nSelectionId = doc->GetPage() ? doc->GetPage()->TakeSelectionId() : -1;
    if (CMainFrame* frame = CMainFrame::Instance()) {
        connect(this, &CToviImageView::ColorPicked, frame, &CMainFrame::SetColor);
        connect(this, &CToviImageView::MousePosition, frame, &CMainFrame::ShowMousePos);
    }
    OnUpdate();
}

// Defined here, where CGDIText is a complete type, as destroying m_pTextBox requires.
CToviImageView::~CToviImageView() = default;


QPoint CToviImageView::ScrollPos() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Truncates to the page pixel under the point: at zoom 2 with the view scrolled by 10, client 5
// gives 7. The result is not held to the page, so a drag beyond its edge yields coordinates
// outside it.
QPoint CToviImageView::ClientToPage(QPoint client) const
{
    const QPoint scroll = ScrollPos();
    return QPoint(int((client.x() + scroll.x()) / m_dZoom), int((client.y() + scroll.y()) / m_dZoom));
}

uint32_t CToviImageView::PageColorAt(QPoint page) const
{
    const Image* image = m_pDoc ? m_pDoc->GetPage() : nullptr;
    // The image counts rows from the bottom, hence the flip. Without a page the colour is 0,
    // black.
    return image ? image->GetPixelColor(page.x(), int(image->GetHeight()) - page.y() - 1) : 0;
}

bool CToviImageView::HasSelection() const
{
    return m_pDoc && m_pDoc->GetPage() && m_pDoc->GetPage()->FindSelection(m_nSelectionId);
}

// Must run whenever the page size, the zoom or the viewport size changes, because the scroll
// ranges are worked out from all three. A null area repaints everything, any other only its part
// of the window.
void CToviImageView::OnUpdate(const QRect& area)
{
    const Image* image = m_pDoc ? m_pDoc->GetPage() : nullptr;
    const int w = image ? int(image->GetWidth() * m_dZoom) : 0;
    const int h = image ? int(image->GetHeight() * m_dZoom) : 0;
    // A page smaller than the window gets the range 0 to 0 and stays at the top left.
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    // Catches up when there was no page yet as the view was built and the id is still -1.
    if (m_pDoc && m_pDoc->GetPage() && m_nSelectionId <= 0)
        m_nSelectionId = m_pDoc->GetPage()->TakeSelectionId();
    if (area.isNull())
        viewport()->update();
    else
        viewport()->update(PageToClient(area));
}

QRect CToviImageView::PageToClient(const QRect& area) const
{
    // A pixel more on each side for what rounding at a zoom may spread.
    const QRectF scaled(area.x() * m_dZoom, area.y() * m_dZoom, area.width() * m_dZoom, area.height() * m_dZoom);
    // toAlignedRect rounds outwards, so no partly covered client pixel is missed.
    return scaled.toAlignedRect().translated(-ScrollPos()).adjusted(-1, -1, 1, 1);
}

// Builds the picture of the page for a client rectangle at one pixel for each client pixel,
// averaging the page pixels that fall under it. `at` receives where the picture belongs. It can be
// smaller than the rectangle where the page ends, and both are null when nothing of the page is
// there.
QImage CToviImageView::PagePicture(const QRect& client, QRect& at) const
{
    at = QRect();
    Image* image = m_pDoc ? m_pDoc->GetPage() : nullptr;
    if (!image || client.isEmpty())
        return QImage();
    const QPoint scroll = ScrollPos();
    const auto columns = ShownBlocks(client.left(), client.width(), scroll.x(), m_dZoom, int(image->GetWidth()));
    const auto rows = ShownBlocks(client.top(), client.height(), scroll.y(), m_dZoom, int(image->GetHeight()));
    if (columns.empty() || rows.empty())
        return QImage();
    // The page's part under the rectangle with its floating selections, a pixel for each page pixel.
    const QRect area(QPoint(columns.front().first, rows.front().first),
                     QPoint(columns.back().second - 1, rows.back().second - 1));
    QImage page(area.size(), QImage::Format_RGB32);
    if (page.isNull())
        return QImage();
    {
        // The inner scope ends the painter before the pixels of the image are read.
        QPainter painter(&page);
        painter.translate(-area.topLeft());
        image->PaintWithSelections(painter, area);
    }
    QImage picture(int(columns.size()), int(rows.size()), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    for (int j = 0; j < picture.height(); ++j) {
        const auto [top, bottom] = rows[size_t(j)];
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(j));
        for (int i = 0; i < picture.width(); ++i) {
            const auto [left, right] = columns[size_t(i)];
            int red = 0, green = 0, blue = 0;
            for (int y = top; y < bottom; ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(page.constScanLine(y - area.top()));
                for (int x = left; x < right; ++x) {
                    red += qRed(in[x - area.left()]);
                    green += qGreen(in[x - area.left()]);
                    blue += qBlue(in[x - area.left()]);
                }
            }
            // Blocks are at least one pixel each way, so n is never 0. Adding n / 2 rounds to the
            // nearest value: a sum of 7 over 4 pixels gives 2, not 1.
            const int n = (bottom - top) * (right - left);
            out[i] = qRgb((red + n / 2) / n, (green + n / 2) / n, (blue + n / 2) / n);
        }
    }
    at = QRect(client.topLeft(), picture.size());
    return picture;
}

void CToviImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges and page steps depend on the viewport's size.
    OnUpdate();
}

void CToviImageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Paints from the back to the front: background, page with its floating selections, outline of the
// view's selection, text box, rubber band. The outline is drawn in page coordinates under the
// zoom, the other two overlays in client coordinates.
void CToviImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    Image* image = m_pDoc ? m_pDoc->GetPage() : nullptr;
    if (!image)
        return;
    // Only the part of the page the repaint covers: a large picture is many times the window.
    QRect at;
    const QImage picture = PagePicture(event->rect(), at);
    if (!picture.isNull())
        painter.drawImage(at.topLeft(), picture);
    painter.save();
    painter.translate(-ScrollPos());
    painter.scale(m_dZoom, m_dZoom);
    if (const Selection* selection = image->FindSelection(m_nSelectionId)) {
        // Inverted over what lies beneath, so the outline shows on any page.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        // A pen of width 0 is one device pixel wide whatever the painter's scale.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        // Only an ellipse is outlined in its own shape; polygon and free selections show their
        // bounding rectangle.
        const QRect box = selection->Region().boundingRect();
        if (selection->GetShape() == Selection::Ellipse)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    painter.restore();
    // The text box keeps client coordinates of the scroll position it was begun at.
    if (m_pTextBox) {
        painter.save();
        // A box begun at scroll 100 and shown at scroll 130 is drawn 30 pixels further up or left,
        // so it stays over the same part of the page.
        painter.translate(m_textScroll - ScrollPos());
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        m_pTextBox->Draw(painter);
        painter.restore();
    }
    // The rubber band of the gesture under way.
    if (m_preview.size() >= 2) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        const QRect rect = QRect(m_preview.front(), m_preview.back()).normalized();
        switch (m_nCurrentTool) {
        case ID_TOOL_ELLIPSE_SELECT:
        case ID_TOOL_ELLIPSE:
        case ID_TOOL_FILLED_ELLIPSE:
            painter.drawEllipse(rect);
            break;
        case ID_TOOL_FREE_SELECT:
            painter.drawPolyline(m_preview.data(), int(m_preview.size()));
            break;
        case ID_TOOL_LINE:
            // The preview line is as thick as the page line will look: width 3 at zoom 2 gives 6
            // client pixels.
            painter.setPen(QPen(Qt::black, g_nLineWidth * m_dZoom));
            painter.drawLine(m_preview.front(), m_preview.back());
            break;
        default:
            painter.drawRect(rect);
        }
    }
}

// Passing endGesture finishes a drag first, because its client points were taken at the old zoom.
void CToviImageView::SetZoomStep(int step, bool endGesture)
{
    if (endGesture) {
        // A zoom ends the gesture under way.
        if (m_nCurrentTool && m_nButton) {
            m_points.push_back(QPoint(-1, -1));
            OnToolUp(QPoint(-1, -1), m_nButton);
        }
        m_nButton = 0;
    }
    // The factor is the step's power of 1.1 held within the limits, so that the steps back from a
    // limit come back to the factors of the steps out, 1.0 (the size the text tool works at)
    // among them; a factor multiplied on from the limit would miss it.
    m_nZoomStep = step;
    m_dZoom = std::clamp(std::pow(kZoomStep, step), kMinZoom, kMaxZoom);
    // A step that lands on a limit changes the picture as much as any other.
    OnUpdate();
}

void CToviImageView::SelectTool(int id)
{
    // The tolerance allows for a zoom that comes out of floating-point arithmetic. When the text
    // tool is refused the current tool stays selected.
    if (id == ID_TOOL_TEXT && std::fabs(m_dZoom - 1.0) > 0.000001) {
        EditorMessageBox(this, MB_ICONWARNING,
                         QString::fromUtf8("只有在原始尺寸下才能添加字体，请先缩放到原始尺寸。"),
                         QString::fromUtf8("提示"));
        return;
    }
    // OnToolDown compares the two to decide whether a floating selection is merged into the page
    // first.
    m_nPreviousTool = m_nCurrentTool;
    m_nCurrentTool = id;
    // Changing the tool throws away the text box, including text not yet put on the page.
    m_pTextBox.reset();
    if (id == ID_TOOL_TEXT)
        m_pTextBox = std::make_unique<CGDIText>();
    viewport()->update();
}

// Returns whether the command was taken. Without a page the tool commands still count as taken but
// select nothing, and the others are left to the caller.
bool CToviImageView::OnCommand(int id)
{
    if (!m_pDoc || !m_pDoc->GetPage())
        return id >= ID_TOOL_MOVE && id <= ID_TOOL_TEXT;
    switch (id) {
    case ID_ZOOM_IN:
        // The step stops counting once the zoom is at its limit, so the first step back already
        // changes the picture.
        SetZoomStep(m_dZoom < kMaxZoom ? m_nZoomStep + 1 : m_nZoomStep, true);
        return true;
    case ID_ZOOM_OUT:
        SetZoomStep(m_dZoom > kMinZoom ? m_nZoomStep - 1 : m_nZoomStep, true);
        return true;
    case ID_ZOOM_RESET:
        SetZoomStep(0, false);
        return true;
    case ID_ROTATE_LEFT:
    case ID_ROTATE_RIGHT:
        m_pDoc->RotatePage(id == ID_ROTATE_LEFT);
        return true;
    case ID_EDIT_COPY:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pDoc->CopySelection(m_nSelectionId);
        QApplication::restoreOverrideCursor();
        return true;
    case ID_EDIT_CUT:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pDoc->CutSelection(m_nSelectionId);
        QApplication::restoreOverrideCursor();
        return true;
    case ID_EDIT_PASTE:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The pasted picture takes the view's one selection id, so a selection still floating has
        // to go into the page first.
        MergeViewSelection();
        m_pDoc->PasteSelection(m_nSelectionId);
        QApplication::restoreOverrideCursor();
        return true;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
        if (id == ID_EDIT_UNDO ? m_pDoc->UndoCount() > 0 : m_pDoc->RedoCount() > 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (id == ID_EDIT_UNDO)
                m_pDoc->Undo();
            else
                m_pDoc->Redo();
            QApplication::restoreOverrideCursor();
            // Recomputes the scroll ranges as well, since the page put back may have another size.
            OnUpdate();
        }
        return true;
    default:
        if (id >= ID_TOOL_MOVE && id <= ID_TOOL_TEXT) {
            SelectTool(id);
            return true;
        }
        return false;
    }
}

// Zoom depends on its limits alone, copy and cut on the view's selection, paste on a page and an
// image on the clipboard. Ids not named here, the tools among them, are enabled.
bool CToviImageView::IsCommandEnabled(int id) const
{
    const bool page = m_pDoc && m_pDoc->GetPage();
    switch (id) {
    case ID_ZOOM_IN:
        return m_dZoom < kMaxZoom;
    case ID_ZOOM_OUT:
        return m_dZoom > kMinZoom;
    case ID_ROTATE_LEFT:
    case ID_ROTATE_RIGHT:
        return page;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        return HasSelection();
    case ID_EDIT_PASTE: {
        const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
        return page && data && data->hasImage();
    }
    case ID_EDIT_UNDO:
        return page && m_pDoc->UndoCount() > 0;
    case ID_EDIT_REDO:
        return page && m_pDoc->RedoCount() > 0;
    default:
        return true;
    }
}

bool CToviImageView::IsCommandChecked(int id) const
{
    return id == m_nCurrentTool;
}

// Button 2, the right one, draws in the background colour and any other value in the foreground
// colour. Without a main frame these are white and black.
uint32_t CToviImageView::GestureColor(int button) const
{
    const CMainFrame* frame = CMainFrame::Instance();
    if (button == 2)
        return frame ? frame->GetBackColor() : 0xFFFFFF;
    return frame ? frame->GetForeColor() : 0;
}

uint32_t CToviImageView::OtherColor(int button) const
{
    return GestureColor(button == 2 ? 1 : 2);
}

// Dragging at zoom 1 from x 10 back to x 4 gives left 4 and width 6. Callers need left + width,
// 10, as the far corner; QRect::right() would give 9.
QRect CToviImageView::GestureRect(QPoint a, QPoint b) const
{
    const QPoint p = ClientToPage(a), q = ClientToPage(b);
    // Right and bottom are the larger coordinates themselves, not the last pixel inside.
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QSize(std::abs(p.x() - q.x()), std::abs(p.y() - q.y())));
}

void CToviImageView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons map to 0 and are ignored. m_nButton stays set until the release, and that is
    // how a move is known to be a drag.
    const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::LeftButton ? 1 : 0;
    if (!button)
        return;
    m_nButton = button;
    if (m_nCurrentTool)
        OnToolDown(event->position().toPoint(), button);
}

void CToviImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Only the low 16 bits are sent, so a position of -1 arrives as 65535.
    emit MousePosition(point.x() & 0xFFFF, point.y() & 0xFFFF);
    UpdateCursor(point);
    if (m_nCurrentTool && m_nButton)
        OnToolMove(point, m_nButton);
}

void CToviImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // Passes the button the gesture began with, so the colours stay the same to its end.
    if (m_nCurrentTool)
        OnToolUp(event->position().toPoint(), m_nButton);
    m_nButton = 0;
}

void CToviImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_pTextBox && m_pTextBox->HitInside(event->position().toPoint().x(), event->position().toPoint().y(), 1, 1))
        PostEditText();
}

void CToviImageView::UpdateCursor(QPoint point)
{
    if (m_pTextBox && m_pTextBox->m_bSelected) {
        // Indexed by HitHandle's result, which must stay within 0 to 5. Code 1 moves the box and
        // the higher ones resize it, as in OnToolDown.
        static const Qt::CursorShape kHandles[] = {Qt::ArrowCursor, Qt::SizeAllCursor, Qt::SizeVerCursor,
                                                   Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
        // The probe takes over only the four sides, so the test depends on the box's place and not
        // on its state.
        CGDIText probe;
        probe.m_nLeft = m_pTextBox->m_nLeft;
        probe.m_nTop = m_pTextBox->m_nTop;
        probe.m_nRight = m_pTextBox->m_nRight;
        probe.m_nBottom = m_pTextBox->m_nBottom;
        const int hit = probe.HitHandle(point.x(), point.y(), 1, 1);
        if (hit > 0) {
            viewport()->setCursor(kHandles[hit]);
            return;
        }
    }
    const bool cross = m_nCurrentTool >= ID_TOOL_RECT_SELECT && m_nCurrentTool <= ID_TOOL_FILLED_RECTANGLE;
    viewport()->setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CToviImageView::PostEditText()
{
    // Runs from the event loop once the current mouse event is done. The box can be gone by then,
    // which OnEditText checks.
    QTimer::singleShot(0, this, &CToviImageView::OnEditText);
}

void CToviImageView::OnEditText()
{
    if (!m_pTextBox)
        return;
    // The dialog is created on first use, kept for later boxes and owned by the view as its
    // parent.
    if (!m_pDlgText)
        m_pDlgText = new CDlgText(this);
    m_pDlgText->Open(m_textFormat, m_pTextBox->m_strText);
}

// Copies the dialog's text and format into the box, cut to kMaxText characters. The page is not
// touched until OnCommitText.
void CToviImageView::OnApplyText()
{
    if (!m_pDlgText || !m_pTextBox)
        return;
    m_textFormat = m_pDlgText->GetFormat();
    m_pTextBox->m_strText = m_pDlgText->GetText().left(CGDIText::kMaxText);
    m_pTextBox->m_nSize = m_textFormat.height;
    m_pTextBox->m_nColor = m_pDlgText->GetColor();
    m_pTextBox->m_bBold = m_textFormat.flags & TextFormat::Bold;
    m_pTextBox->m_bItalic = m_textFormat.flags & TextFormat::Italic;
    m_pTextBox->m_bUnderline = m_textFormat.flags & TextFormat::Underline;
    m_pTextBox->m_strFace = m_textFormat.face;
    viewport()->update();
}

void CToviImageView::OnCommitText()
{
    if (!m_pDoc || !m_pDoc->GetPage() || !m_pTextBox)
        return;
    // Layout has to come first: the line count and the wrapped text passed below are read from the
    // box after it.
    m_pTextBox->Layout(m_pTextBox->Font());
    // The box is in client coordinates of the scroll position at which it was begun, so
    // m_textScroll is added here, not the present scroll.
    const QPoint page(int((m_pTextBox->m_nLeft + m_textScroll.x()) / m_dZoom),
                      int((m_pTextBox->m_nTop + m_textScroll.y()) / m_dZoom));
    m_pDoc->DrawTextLine(CreateTextFont(m_textFormat), GestureColor(1), page, m_pTextBox->m_nLines,
                         m_pTextBox->m_strWrapped);
}

void CToviImageView::keyPressEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        EndTool();
}

void CToviImageView::OnToolDown(QPoint point, int button)
{
    // The move tool is exempt because the floating selection is what it drags.
    if (m_nCurrentTool != m_nPreviousTool && m_nCurrentTool != ID_TOOL_MOVE)
        MergeViewSelection();
    m_points.clear();
    m_preview.clear();
    if (!m_pDoc || !m_pDoc->GetPage())
        return;
    const uint32_t color = GestureColor(button);
    switch (m_nCurrentTool) {
    case ID_TOOL_MOVE: {
        const Selection* selection = m_pDoc->GetPage()->FindSelection(m_nSelectionId);
        // A press outside the selection records no point, and OnToolMove then does nothing for the
        // whole drag.
        if (selection && selection->Region().contains(ClientToPage(point)))
            m_points.push_back(point);
        break;
    }
    case ID_TOOL_PENCIL:
    case ID_TOOL_ERASER:
    case ID_TOOL_BRUSH:
        m_points.push_back(point);
        // This bracket stays open until the release, so the whole stroke is one undo step.
        // m_bStrokeOpen records that an EndEdit is owed. The call to OnToolMove makes a click
        // without movement leave a mark.
        m_pDoc->BeginEdit();
        m_bStrokeOpen = true;
        OnToolMove(point, button);
        break;
    case ID_TOOL_FILL: {
        const QPoint page = ClientToPage(point);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The area to fill is the one with the colour found under the pointer.
        m_pDoc->FloodFill(page, color, PageColorAt(page));
        QApplication::restoreOverrideCursor();
        break;
    }
    case ID_TOOL_PICKER:
        emit ColorPicked(button == 2 ? 1 : 0, PageColorAt(ClientToPage(point)));
        break;
    case ID_TOOL_TEXT:
        DiscardViewSelection();
        m_points.push_back(point);
        m_textDown = point;
        if (m_pTextBox) {
            CGDIText& box = *m_pTextBox;
            // A press inside the box selects it, and the handle then decides between moving and
            // resizing. Both flags are set before OnButtonDown is called.
            box.m_bSelected = box.HitInside(point.x(), point.y(), 1, 1);
            if (box.m_bSelected) {
                const int hit = box.HitHandle(point.x(), point.y(), 1, 1);
                box.m_bResizing = hit > 1;
                box.m_bMoving = hit == 1;
            }
            box.OnButtonDown(point.x(), point.y());
            if (box.m_bCreating)
                m_textScroll = ScrollPos();
        }
        viewport()->update();
        break;
    default:
        if (IsShapeTool(m_nCurrentTool)) {
            DiscardViewSelection();
            m_points.push_back(point);
        }
        break;
    }
}

void CToviImageView::OnToolMove(QPoint point, int button)
{
    if (!m_pDoc || !m_pDoc->GetPage())
        return;
    const uint32_t color = GestureColor(button);
    switch (m_nCurrentTool) {
    case ID_TOOL_MOVE: {
        const Selection* selection = m_pDoc->GetPage()->FindSelection(m_nSelectionId);
        if (m_points.empty() || !selection)
            return;
        const QPoint last = ClientToPage(m_points.back());
        if (!selection->Region().contains(last))
            return;
        const QPoint now = ClientToPage(point);
        const QRect box = selection->Region().boundingRect();
        // The step is the difference of two truncated page positions, and the next step starts
        // from this one, so nothing is lost: at zoom 4, client x 8, 10, 12 give page 2, 2, 3, one
        // pixel in all.
        m_pDoc->MoveSelection(m_nSelectionId, box.topLeft() + (now - last));
        m_points.back() = point;
        return;
    }
    case ID_TOOL_PENCIL:
    case ID_TOOL_ERASER: {
        if (m_points.empty())
            return;
        // The eraser paints with the colour of the other button, so the left button erases to the
        // background colour.
        const uint32_t stroke = m_nCurrentTool == ID_TOOL_ERASER ? OtherColor(button) : color;
        const QPoint from = ClientToPage(m_points.back()), to = ClientToPage(point);
        // OnToolDown passes the point it has just stored, so a stroke starts with this single
        // pixel. A line leaves out its end point, where the next segment begins.
        if (point == m_points.back())
            m_pDoc->SetPixel(stroke, to.x(), to.y());
        else
            m_pDoc->DrawThickLine(from, to, stroke, g_nLineWidth);
        m_points.back() = point;
        // The stroke's bracket stays open until the button is let go: the segment is painted here.
        const int w = g_nLineWidth;
        // Widened by the full line width on each side, which covers the half width that DrawSpan
        // reaches beyond the line.
        viewport()->update(PageToClient(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                                              QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())))
                                            .adjusted(-w, -w, w, w)));
        return;
    }
    case ID_TOOL_BRUSH: {
        const QImage shape = LoadBrushShape(g_nBrushShape);
        const QPoint at = ClientToPage(point);
        m_pDoc->StampBitmap(color, at, shape);
        // StampBitmap builds upwards from the point, so the top row is y - height + 1.
        viewport()->update(PageToClient(QRect(at.x(), at.y() - shape.height() + 1, shape.width(), shape.height())));
        return;
    }
    case ID_TOOL_TEXT:
        if (m_pTextBox)
            m_pTextBox->OnMouseMove(point.x(), point.y());
        viewport()->update();
        return;
    case ID_TOOL_FREE_SELECT:
        m_points.push_back(point);
        m_preview = m_points;
        viewport()->update();
        return;
    default:
        if (IsShapeTool(m_nCurrentTool) && !m_points.empty()) {
            // Keeps the starting point and replaces the other end, so these tools hold two points
            // however long the drag is.
            m_points.resize(1);
            m_points.push_back(point);
            m_preview = m_points;
            viewport()->update();
        }
        return;
    }
}

void CToviImageView::OnToolUp(QPoint point, int button)
{
    m_preview.clear();
    const uint32_t color = GestureColor(button);
    // The filled shapes fill in the colour the gesture does not draw with.
    const uint32_t fill = color == GestureColor(1) ? GestureColor(2) : GestureColor(1);
    switch (m_nCurrentTool) {
    case ID_TOOL_RECT_SELECT:
        if (!m_points.empty()) {
            const QPoint p0 = m_points.front();
            // The four corners in order around the rectangle, still in client coordinates;
            // MakeViewSelection converts them.
            m_points = {p0, QPoint(point.x(), p0.y()), point, QPoint(p0.x(), point.y())};
            MakeViewSelection(Selection::Polygon);
        }
        break;
    case ID_TOOL_ELLIPSE_SELECT:
        if (!m_points.empty()) {
            m_points.resize(1);
            m_points.push_back(point);
            MakeViewSelection(Selection::Ellipse);
        }
        break;
    case ID_TOOL_FREE_SELECT:
        MakeViewSelection(Selection::Free);
        break;
    case ID_TOOL_PENCIL:
    case ID_TOOL_ERASER:
    case ID_TOOL_BRUSH:
        if (m_bStrokeOpen && m_pDoc) {
            // The flag is cleared along with the one EndEdit it stands for, so EndTool cannot
            // close the bracket again.
            m_bStrokeOpen = false;
            m_pDoc->EndEdit();
        }
        // Nothing but the stroke to paint, and the stroke painted itself as it went.
        m_points.clear();
        return;
    case ID_TOOL_TEXT:
        if (!m_pTextBox)
            break;
        if (point.x() > m_textDown.x() + 1 && point.y() > m_textDown.y() + 1) {
            // A drag: the box is made, moved or resized; a new box opens the dialog.
            m_pTextBox->OnButtonUp(point.x(), point.y());
            if (!m_pTextBox->m_bSelected)
                PostEditText();
        } else if (!m_pTextBox->HitInside(point.x(), point.y(), 1, 1)) {
            // A click beside the box puts its text on the page.
            OnCommitText();
            EndTool();
            return;
        }
        break;
    case ID_TOOL_LINE:
        // A click without a move has stored only one point and draws nothing.
        if (m_points.size() == 2 && m_pDoc)
            m_pDoc->DrawThickLine(ClientToPage(m_points[0]), ClientToPage(m_points[1]), color, g_nLineWidth);
        break;
    case ID_TOOL_ELLIPSE:
    case ID_TOOL_FILLED_ELLIPSE:
        if (!m_points.empty() && m_pDoc && m_pDoc->GetPage()) {
            const QRect rect = GestureRect(m_points.front(), point);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (m_nCurrentTool == ID_TOOL_ELLIPSE)
                m_pDoc->DrawEllipse(rect.topLeft(), QPoint(rect.left() + rect.width(), rect.top() + rect.height()), color);
            else
                m_pDoc->FillEllipse(rect.topLeft(), QPoint(rect.left() + rect.width(), rect.top() + rect.height()), color, fill);
            QApplication::restoreOverrideCursor();
        }
        break;
    case ID_TOOL_RECTANGLE:
    case ID_TOOL_FILLED_RECTANGLE:
        if (!m_points.empty() && m_pDoc && m_pDoc->GetPage()) {
            const QRect rect = GestureRect(m_points.front(), point);
            const QPoint a = rect.topLeft(), b(rect.left() + rect.width(), rect.top() + rect.height());
            // The outer bracket makes fill and frame one undo step. The frame is drawn second, so
            // it lies over the edge of the fill.
            m_pDoc->BeginEdit();
            if (m_nCurrentTool == ID_TOOL_FILLED_RECTANGLE)
                m_pDoc->FillRectangle(a, b, fill);
            m_pDoc->DrawRectangle(a, b, color);
            m_pDoc->EndEdit();
        }
        break;
    default:
        break;
    }
    m_points.clear();
    viewport()->update();
}

// Drops the tool and whatever it has under way. Escape and the end of a text box come through
// here.
void CToviImageView::EndTool()
{
    if (!m_nCurrentTool)
        return;
    // Cleared before OnToolUp, which then takes its default branch: it forgets the points and
    // draws no shape. The stroke case is not reached that way either, so an open bracket is closed
    // below.
    m_nCurrentTool = 0;
    OnToolUp(mapFromGlobal(QCursor::pos()), m_nButton);
    if (m_bStrokeOpen && m_pDoc) {
        m_bStrokeOpen = false;
        m_pDoc->EndEdit();
    }
    m_pTextBox.reset();
    if (m_pDlgText && m_pDlgText->isVisible())
        m_pDlgText->hide();
    viewport()->update();
}

// Turns the gesture's points into the view's floating selection. The former one is deleted first
// because the new one takes the same id. With fewer than two points the gesture only deselects.
void CToviImageView::MakeViewSelection(int shape)
{
    DiscardViewSelection();
    if (m_points.size() < 2 || !m_pDoc)
        return;
    std::vector<QPoint> page;
    for (const QPoint& point : m_points)
        page.push_back(ClientToPage(point));
    m_pDoc->LiftSelectionArea(m_nSelectionId, page, shape);
    m_points.clear();
}

// Hands the floating selection to the document to drop into the page, whereas DiscardViewSelection
// deletes it. Both do nothing when there is none.
void CToviImageView::MergeViewSelection()
{
    if (HasSelection())
        m_pDoc->DropSelection(m_nSelectionId);
}

void CToviImageView::DiscardViewSelection()
{
    if (HasSelection()) {
        m_pDoc->GetPage()->DeleteSelection(m_nSelectionId);
        viewport()->update();
    }
}

// A width of exactly 1728 prints 8.3 inches wide, with the height at 10.6 inches for 2292 pixels
// and no more: 1146 rows give 5.3. Any other width prints 8.3 inches high, and the same scale and
// limit apply to the width.
QSizeF CToviImageView::PrintSizeInches(int width, int height)
{
    if (width == 1728)
        return QSizeF(8.3, height < 2292 ? height * 10.6 / 2292 : 10.6);
    return QSizeF(width < 2292 ? width * 10.6 / 2292 : 10.6, 8.3);
}

void CToviImageView::OnPrint(QPrinter& printer)
{
    if (!m_pDoc || !m_pDoc->GetPage())
        return;
    // The selections are merged into a copy, so those on the page go on floating after printing.
    Image copy(*m_pDoc->GetPage());
    copy.MergeAllSelections();
    const QSizeF inches = PrintSizeInches(int(copy.GetWidth()), int(copy.GetHeight()));
    QPainter painter(&printer);
    // The painter is not active if printing could not be started.
    if (!painter.isActive())
        return;
    // Inches times the printer's resolution give its pixels: 8.3 inches at 600 dpi are 4980. The
    // picture is stretched to fill this rectangle.
    const QRectF target(0, 0, inches.width() * printer.logicalDpiX(), inches.height() * printer.logicalDpiY());
    painter.drawImage(target, copy.MakeBitmap());
}
