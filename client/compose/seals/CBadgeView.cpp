/*
 * Shows a seal picture with a text box over it, lets the mouse change that box, and writes picture
 * and text out as one bitmap. SetPicture paints the background and picture into m_layerPicture,
 * and each paint copies that layer and adds the turned text and the frames. A press picks moving,
 * sizing or drawing, moves test each trial box against the size and centre rules, and the release
 * leaves the result in m_rcText. RenderDateSeal places picture and text with the same helpers as
 * the screen, so it depends on the view still having the size at which the box was placed.
 */
#include "CBadgeView.h"

#include "CheckedSaveFile.h"
#include "ColorKey.h"
#include "CommonFiles.h"
#include "CxImage.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {
constexpr int kMinBox = 10;
constexpr double kPi = 3.14159265358979323846;

// Right and bottom are excluded, as in BadgeRect, so a strip from 49 to 51 takes x 49 and 50 only.
bool InStrip(const QPoint& pt, int l, int t, int r, int b)
{
    return pt.x() >= l && pt.x() < r && pt.y() >= t && pt.y() < b;
}
} // namespace

CBadgeView::BadgeRect CBadgeView::BadgeRect::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

CBadgeView::CBadgeView(QWidget* parent) : QWidget(parent)
{
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setPointSize(40);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    // Qt need not erase first, because paintEvent covers the whole view with its pixmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBadgeView::Zone CBadgeView::HitTest(const BadgeRect& b, const QPoint& pt)
{
    // Each edge answers on two pixels, one outside the box and one inside: an edge at 50 takes 49
    // and 50.
    const bool left = InStrip(pt, b.left - 1, b.top, b.left + 1, b.bottom);
    const bool right = InStrip(pt, b.right - 1, b.top, b.right + 1, b.bottom);
    const bool top = InStrip(pt, b.left - 1, b.top - 1, b.right + 1, b.top + 1);
    const bool bottom = InStrip(pt, b.left - 1, b.bottom - 1, b.right + 1, b.bottom + 1);
    // Corners are where two strips overlap, so they are tested before the single edges. Inside
    // comes last because the strips' inner pixels also lie in the box.
    if (left && top)
        return TopLeft;
    if (right && top)
        return TopRight;
    if (left && bottom)
        return BottomLeft;
    if (right && bottom)
        return BottomRight;
    if (top)
        return Top;
    if (left)
        return Left;
    if (right)
        return Right;
    if (bottom)
        return Bottom;
    if (InStrip(pt, b.left, b.top, b.right, b.bottom))
        return Inside;
    return Outside;
}

bool CBadgeView::PassesSizeTest(const BadgeRect& box)
{
    return !box.IsEmpty() && box.Width() >= kMinBox && box.Height() >= kMinBox;
}

bool CBadgeView::PassesCentreTest(const BadgeRect& box, const QSize& client)
{
    if (client.isEmpty() || box.IsEmpty())
        return false;
    // The client starts at 0, so a view 200 wide accepts a centre from 0 to 199.
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    return cx >= 0 && cx < client.width() && cy >= 0 && cy < client.height();
}

CBadgeView::BadgeRect CBadgeView::PicturePlace(const QSize& client, const QSize& picture)
{
    // For a view 220 wide the centre is 100. A picture 100 wide lies from 50 to 150, one 101 wide
    // from 49 to 151.
    const int cx = (client.width() - 20) / 2, cy = (client.height() - 20) / 2;
    const int hw = int(picture.width() / 2.0 + 0.5), hh = int(picture.height() / 2.0 + 0.5);
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

QImage CBadgeView::MakeTextImage(const QString& text, const QFont& font, int angle)
{
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    // The null image tells callers that there is nothing to draw.
    if (text.isEmpty() || w <= 0 || h <= 0)
        return QImage();
    QImage flat(w, h, QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The block ends this painter before flat serves as the source of the next one.
        QPainter painter(&flat);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
    }
    // The bounding box of the turned rectangle; absolute values make it hold in every quadrant.
    // Text of 100 x 20 turned by 30 degrees needs 97 x 67, turned by 90 degrees 20 x 100.
    const double a = angle * kPi / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const int rw = int(c * w + s * h + 0.5), rh = int(s * w + c * h + 0.5);
    QImage turned(std::max(rw, 1), std::max(rh, 1), QImage::Format_RGB32);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin goes to the middle of the target before the rotation, and the text is then drawn
    // centred on it, so it turns about its own centre and stays within the image.
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    // Positive angles turn counter-clockwise on the screen, whose y axis points down.
    painter.rotate(-angle);
    painter.drawImage(QPointF(-w / 2.0, -h / 2.0), flat);
    return turned;
}

// Takes the box as given, without normalising or testing it, and sends no notice, so a parent may
// call it while handling one.
void CBadgeView::SetBadge(const BadgeRect& box, int angle, const QString& text)
{
    m_rcText = box;
    m_nAngle = angle;
    m_strText = text;
    update();
}

void CBadgeView::SetPicture(const QString& path)
{
    CxImage picture;
    m_picture = picture.Load(path) ? picture.MakeBitmap().convertToFormat(QImage::Format_RGB32) : QImage();
    // Needed here because paintEvent rebuilds the layer only when the view's size has changed.
    DrawPictureLayer();
    update();
}

void CBadgeView::SetTransparent(bool transparent)
{
    m_bTransparent = transparent;
    update();
}

void CBadgeView::SetTextFont(const QString& faceName, int height)
{
    // Works on a copy that keeps the other font attributes. A height of 0 becomes 1, as Qt refuses
    // pixel sizes below that.
    QFont font = m_font;
    font.setFamily(faceName);
    // A negative height is the characters' own; a positive one includes the leading, which Qt's
    // pixel size leaves out as well.
    font.setPixelSize(std::max(1, std::abs(height)));
    m_font = font;
    update();
}

void CBadgeView::DrawPictureLayer()
{
    if (m_layerPicture.size() != size())
        m_layerPicture = QPixmap(size());
    m_layerPicture.fill(m_clrBack);
    if (m_picture.isNull())
        return;
    const BadgeRect place = PicturePlace(size(), m_picture.size());
    QPainter painter(&m_layerPicture);
    painter.drawImage(QRect(place.left, place.top, place.Width(), place.Height()), m_picture);
}

void CBadgeView::DrawText(QPainter& painter, const BadgeRect& box, int inset) const
{
    QImage text = MakeTextImage(m_strText, m_font, m_nAngle);
    if (text.isNull())
        return;
    if (m_bTransparent)
        text = WithColorTransparent(text, qRgb(255, 255, 255));
    // RenderDateSeal repeats this centring; change both together, or the saved text moves away
    // from where the screen showed it.
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Halving drops the odd pixel: a text 41 wide gets r - l = 40, and an inset of 1 then scales
    // it into 38.
    const int l = cx - text.width() / 2, t = cy - text.height() / 2;
    const int r = cx + text.width() / 2, b = cy + text.height() / 2;
    // Saved and restored so that the clip does not cut the frame that paintEvent draws next.
    painter.save();
    painter.setClipRect(QRect(box.left, box.top, box.Width(), box.Height()));
    painter.drawImage(QRect(l + inset, t + inset, r - l - 2 * inset, b - t - 2 * inset), text);
    painter.restore();
}

void CBadgeView::paintEvent(QPaintEvent*)
{
    if (m_layerPicture.size() != size())
        DrawPictureLayer();
    // The copy shares its pixels until the painter below writes to it, so m_layerPicture itself
    // stays free of text and frames.
    QPixmap composition = m_layerPicture;
    {
        QPainter painter(&composition);
        if (!m_rcText.IsNull()) {
            DrawText(painter, m_rcText, 1);
            painter.setPen(QPen(QColor(255, 0, 0), 2));
            painter.drawPolyline(QPolygon({QPoint(m_rcText.left, m_rcText.top), QPoint(m_rcText.left, m_rcText.bottom),
                                           QPoint(m_rcText.right, m_rcText.bottom), QPoint(m_rcText.right, m_rcText.top),
                                           QPoint(m_rcText.left, m_rcText.top)}));
        }
        // Drawing and sizing show their trial box dotted while m_rcText stays put. Moving changes
        // m_rcText directly and needs no second frame.
        if (m_bDown && !m_bMoving) {
            const BadgeRect track = m_rcTrack.Normalized();
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(track.left, track.top, track.Width(), track.Height()));
        }
    }
    QPainter(this).drawPixmap(0, 0, composition);
}

void CBadgeView::UpdateCursor(const QPoint& pt)
{
    switch (HitTest(m_rcText, pt)) {
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TopRight:
    case BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Inside:
        setCursor(Qt::SizeAllCursor);
        break;
    case Outside:
        unsetCursor();
        break;
    }
}

void CBadgeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    const Zone zone = HitTest(m_rcText, pt);
    if (zone == Inside) {
        m_bMoving = true;
    } else if (zone == Outside) {
        // Kept so that the release can bring the old box back when the drawn one is too small.
        m_rcSaved = m_rcText;
        m_rcTrack = {pt.x(), pt.y(), pt.x(), pt.y()};
    } else {
        m_nHandle = zone;
        m_bSizing = true;
        // m_rcText stays the fixed starting point while sizing; m_ptOffset sums up the accepted
        // movement from here.
        m_rcTrack = m_rcText;
        m_ptOffset = QPoint();
    }
    m_ptDown = m_ptLast = pt;
    m_bDown = true;
    grabMouse();
}

void CBadgeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (!m_bDown) {
        UpdateCursor(pt);
        return;
    }
    const QSize client = size();
    if (m_bSizing) {
        // A refused step is left out of the sum although m_ptLast moves on, so the edge follows
        // the next step at once. A box 12 wide pulled in by 5 stays at 12, and pulled out by 3
        // afterwards becomes 15.
        const QPoint trial = m_ptOffset + (pt - m_ptLast);
        const int ax = trial.x(), ay = trial.y();
        BadgeRect box = m_rcText;
        // A corner handle matches two of these conditions and so moves both of its edges.
        if (m_nHandle == Top || m_nHandle == TopLeft || m_nHandle == TopRight)
            box.top += ay;
        if (m_nHandle == Bottom || m_nHandle == BottomLeft || m_nHandle == BottomRight)
            box.bottom += ay;
        if (m_nHandle == Left || m_nHandle == TopLeft || m_nHandle == BottomLeft)
            box.left += ax;
        if (m_nHandle == Right || m_nHandle == TopRight || m_nHandle == BottomRight)
            box.right += ax;
        // An edge pulled past its opposite makes the box empty and fails here, so sizing cannot
        // turn the box over.
        if (PassesSizeTest(box) && PassesCentreTest(box, client)) {
            m_ptOffset = trial;
            m_rcTrack = box;
        }
        m_ptLast = pt;
        update();
        Notify(m_rcTrack);
    } else if (m_bMoving) {
        // Each step shifts m_rcText itself. The size cannot change, so only the centre is tested.
        const BadgeRect box = m_rcText.Shifted(pt.x() - m_ptLast.x(), pt.y() - m_ptLast.y());
        if (PassesCentreTest(box, client))
            m_rcText = box;
        m_ptLast = pt;
        update();
        Notify(m_rcText);
    } else {
        const BadgeRect box{m_ptDown.x(), m_ptDown.y(), pt.x(), pt.y()};
        // The centre test wants a box that is not empty: a box drawn up or left is tested as it
        // lies.
        if (PassesCentreTest(box.Normalized(), client)) {
            // m_ptLast is the last accepted point, and the release builds its box from it. A drag
            // from (50,50) straight to (80,50) has no height, is refused, and ends as a click.
            m_ptLast = pt;
            m_rcTrack = box;
            update();
        }
        Notify(m_rcTrack);
    }
}

void CBadgeView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (!m_bDown || event->button() != Qt::LeftButton)
        return;
    if (m_bSizing) {
        m_rcText = m_rcTrack;
        m_bSizing = false;
    } else if (m_bMoving) {
        m_bMoving = false;
    } else {
        const BadgeRect drawn = BadgeRect{m_ptDown.x(), m_ptDown.y(), m_ptLast.x(), m_ptLast.y()}.Normalized();
        // With no box yet, or with something drawn, the drawn box counts: 30 x 8 fails the size
        // test and the saved box returns. A plain click on an existing box's surroundings goes to
        // the other branch.
        if (m_rcText.IsEmpty() || drawn.Width() != 0 || drawn.Height() != 0) {
            m_rcText = PassesSizeTest(drawn) ? BadgeRect{m_ptDown.x(), m_ptDown.y(), m_ptLast.x(), m_ptLast.y()} : m_rcSaved;
        } else {
            // A click moves the box's centre to the pointer: 60 x 20 clicked at (200,100) becomes
            // 170, 90, 230, 110. If the centre test fails, the box stays where it was.
            const int hw = m_rcText.Width() / 2, hh = m_rcText.Height() / 2;
            const BadgeRect centred{m_ptDown.x() - hw, m_ptDown.y() - hh, m_ptDown.x() + hw, m_ptDown.y() + hh};
            if (PassesCentreTest(centred, size()))
                m_rcText = centred;
        }
    }
    // A box drawn up or left was stored from press to release point; HitTest and the clipping need
    // its edges in order.
    m_rcText = m_rcText.Normalized();
    update();
    m_bDown = false;
    releaseMouse();
    // Sent last, so a SetBadge call made by the receiver is not overwritten by the rest of the
    // release.
    Notify(m_rcText);
}

// The box is passed by value: a receiver that normalises it changes this copy and not the view's
// own box. SendMessage returns after the handling, so the address stays valid throughout.
void CBadgeView::Notify(BadgeRect box)
{
    if (m_hNotify)
        SendMessage(m_hNotify, WM_BADGEVIEW_RECTCHANGED, WParam(&box));
}

QString CBadgeView::RenderDateSeal()
{
    if (m_picture.isNull())
        return QString();
    const BadgeRect place = PicturePlace(size(), m_picture.size());
    // From view to picture coordinates: with the picture's left edge at 50, a box starting at 70
    // starts at 20 in the picture.
    const BadgeRect mapped = m_rcText.Shifted(-place.left, -place.top);
    // Painting detaches this copy, so m_picture stays unstamped and further calls start from the
    // bare picture.
    QImage sealed = m_picture;
    QImage text = MakeTextImage(m_strText, m_font, m_nAngle);
    if (!text.isNull()) {
        // Pure white left out, only the strokes are copied.
        if (m_bTransparent)
            text = WithColorTransparent(text, qRgb(255, 255, 255));
        const int cx = (mapped.left + mapped.right) / 2, cy = (mapped.top + mapped.bottom) / 2;
        const int l = cx - text.width() / 2, t = cy - text.height() / 2;
        const int r = cx + text.width() / 2, b = cy + text.height() / 2;
        QPainter painter(&sealed);
        painter.setClipRect(QRect(mapped.left, mapped.top, mapped.Width(), mapped.Height()));
        // Unscaled: the strokes reach the picture as drawn.
        painter.drawImage(QPoint(l, t), text, QRect(0, 0, r - l, b - t));
    }
    const QString path = CreateTimeStampFile(QStringLiteral(".bmp"));
    if (path.isEmpty())
        return QString();
    // Encoded in memory first, so the file is written only once the whole bitmap exists.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    // The steps run in this order and stop at the first failure; the file is then removed so that
    // no partial one stays behind.
    if (!buffer.open(QIODevice::WriteOnly) || !sealed.save(&buffer, "BMP") || !WriteFileWhole(path, bmp)) {
        QFile::remove(path);
        return QString();
    }
    return path;
}
