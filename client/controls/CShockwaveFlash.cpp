#include "CShockwaveFlash.h"
#include "PageSizeBound.h"
#include "SkinBitmap.h"
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace {

bool WithinPageBound(const QSize& size)
{
    return size.isValid() && PageSizeBound::Allowed(uint64_t(size.width()), uint64_t(size.height()));
}

// The logical screen of a GIF, at whose size every frame is decoded whatever size the image
// reader reports (that of the first frame); a side of no length is the frame's. Empty for any
// other file.
QSize GifScreenSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("GIF8"))
        return {};
    const auto* pHead = reinterpret_cast<const uchar*>(head.constData());
    return QSize(qFromLittleEndian<quint16>(pHead + 6), qFromLittleEndian<quint16>(pHead + 8));
}

} // namespace

CShockwaveFlash::CShockwaveFlash(QWidget* parent) : QWidget(parent) { setContextMenuPolicy(Qt::PreventContextMenu); }

bool CShockwaveFlash::IsFlashFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    return head == "FWS" || head == "CWS" || head == "ZWS";
}

bool CShockwaveFlash::LoadMovie(int, const QString& path)
{
    if (IsFlashFile(path)) {
        InitSkinResources();
        m_pMovie.reset();
        m_still = QPixmap(QStringLiteral(":/bitmaps/banner-placeholder.png"));
        m_bPlaceholder = true;
        update();
        return true;
    }
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    // The picture comes from the server and declares its own size, which the reader allocates
    // before it reads a pixel, for a still picture and for every frame of an animation: a few
    // bytes claiming a huge picture would cost seconds and hundreds of megabytes. The page
    // readers' bound holds here too, and a picture that does not tell its size is not read.
    const QSize size = reader.size();
    if (!WithinPageBound(size) || !WithinPageBound(size.expandedTo(GifScreenSize(path))))
        return false;
    m_bPlaceholder = false;
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        auto movie = std::make_unique<QMovie>(path);
        if (!movie->isValid())
            return false;
        m_pMovie = std::move(movie);
        m_still = QPixmap();
        connect(m_pMovie.get(), &QMovie::frameChanged, this, [this] { update(); });
        m_pMovie->jumpToFrame(0);
        // Once playing, the player keeps playing whatever it is given next.
        if (m_bStarted)
            m_pMovie->start();
    } else {
        const QPixmap still = QPixmap::fromImageReader(&reader);
        if (still.isNull())
            return false;
        m_pMovie.reset();
        m_still = still;
    }
    update();
    return true;
}

void CShockwaveFlash::Play()
{
    m_bStarted = true;
    if (m_pMovie)
        m_pMovie->start();
}

void CShockwaveFlash::Pause()
{
    if (m_pMovie)
        m_pMovie->setPaused(true);
}

QPixmap CShockwaveFlash::Current() const { return m_pMovie ? m_pMovie->currentPixmap() : m_still; }

void CShockwaveFlash::paintEvent(QPaintEvent*)
{
    const QPixmap picture = Current();
    if (picture.isNull())
        return;
    // The whole picture, as large as fits, centred.
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter dc(this);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawPixmap(target, picture);
}
