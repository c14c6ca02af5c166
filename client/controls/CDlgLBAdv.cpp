/*
 * Hosts one player widget in a frameless tool window. OnInitDialog records the banner height and
 * shows the player over the whole client area, and each later resize insets it.
 */
#include "CDlgLBAdv.h"
#include "SkinBitmap.h"

const DialogTemplate kDlgLBAdvTemplate = {193, 147, 74, 0, "MS Shell Dlg", 8, {}};

namespace {
constexpr int kBannerBackground = 170;
constexpr int kPlaying = 2;
} // namespace

CDlgLBAdv::CDlgLBAdv(QWidget* parent) : CSkinDialog(kDlgLBAdvTemplate, parent), m_flash(this)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_flash.setObjectName(QStringLiteral("1"));
}

bool CDlgLBAdv::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_nBannerHeight = height();
    m_bmpBackground = LoadSkinBitmap(kBannerBackground);
    m_flash.setGeometry(rect());
    m_flash.show();
    return true;
}

// With a height of 100 the player gets 92 pixels, from y 4 to 95.
void CDlgLBAdv::resizeEvent(QResizeEvent* event)
{
    CSkinDialog::resizeEvent(event);
    // 4 pixels of the banner's background above and below the picture.
    m_flash.setGeometry(-1, 4, width(), height() - 8);
}

bool CDlgLBAdv::LoadMovie(const QString& path)
{
    if (path.isEmpty() || !m_flash.LoadMovie(0, path))
        return false;
    m_bMovieLoaded = true;
    return true;
}

bool CDlgLBAdv::Play()
{
    // The state changes only here, so later calls return true without starting the player again.
    if (m_nPlayState != kPlaying) {
        m_flash.Play();
        m_nPlayState = kPlaying;
    }
    return true;
}
