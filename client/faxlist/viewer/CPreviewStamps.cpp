/*
 * Keeps the two pictures that can lie over a shown page, a seal at the cursor and a header or
 * footer overlay, and writes them into the fax file. BeginSeal and BeginOverlay load a picture
 * and, on success, end the other mode. SealRect and OverlayRect give its place on screen, and
 * CPreviewLayout converts that into the page point that StampSeal and ApplyOverlay pass on to the
 * TIFF functions. The list pointers given to BeginSeal are kept, so the lists must outlive the
 * placing.
 */
#include "CPreviewStamps.h"

#include "CServer.h"
#include "ColorKey.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "FaxPageStamp.h"
#include "ShellCipher.h"

#include <QFile>
#include <QStringList>

namespace {

// Seals and overlays are drawn and stamped with their white left out.
constexpr uint32_t kTransparentWhite = 0xFFFFFF;

int32_t Trunc(double d)
{
    return static_cast<int32_t>(d);
}

// The picture for drawing over the page, its white pixels see-through.
QImage WhiteTransparent(const CxImage& picture)
{
    return WithColorTransparent(picture.MakeBitmap(), kTransparentWhite);
}

// The text between '|' of a seal item list, each trimmed.
bool HasSealItem(const QString& items, const QString& item)
{
    // Whole pieces are compared, so "U1B2" is not found in "U1B23".
    const QStringList pieces = items.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        if (piece.trimmed() == item)
            return true;
    return false;
}

void AppendSealItem(QString& items, const QString& item)
{
    if (!items.isEmpty())
        items += QLatin1Char('|');
    items += item;
}

} // namespace

CPreviewStamps::~CPreviewStamps()
{
    DeleteSealPicture();
    DeleteOverlayPicture();
}

void CPreviewStamps::DeleteSealPicture()
{
    // A rendered date seal belongs to the approval that sends it along; only a picture taken out
    // of a seal file is the viewer's.
    if (!m_bDateBadge && !m_strBadgePic.isEmpty())
        QFile::remove(m_strBadgePic);
}

void CPreviewStamps::DeleteOverlayPicture()
{
    if (!m_strOverlayPic.isEmpty())
        QFile::remove(m_strOverlayPic);
    m_strOverlayPic.clear();
}

bool CPreviewStamps::BeginSeal(const BadgeList_s& seal, SealBadgeList* pBadgeList, QString* pItemsUnique,
                               QString* pItemsAll)
{
    // A filled LocalText1 marks a date seal and is itself the picture's path; otherwise the
    // picture is extracted from a file in the user's seal folder.
    const bool bDateBadge = !seal.LocalText1.isEmpty();
    QString strPicture = seal.LocalText1;
    if (!bDateBadge) {
        const QString strFolder = GetUserBadgesDir(CServer::GetUserInfo());
        if (strFolder.isEmpty() || !IsPlainFileName(seal.Path))
            return false;
        QString password;
        strPicture = ExtractBadgeImage(strFolder + seal.Path, password);
        // The failing returns come before any member is written, so an earlier seal can still be
        // placed.
        if (strPicture.isEmpty() || !IsPathExist(strPicture))
            return false;
    }
    // The picture of an earlier seal that was never stamped goes before its place is taken.
    DeleteSealPicture();
    // DeleteSealPicture reads the old path and date flag, so these fields may change only after it
    // has run.
    m_nBadgeID = seal.BadgeID;
    m_strBadgePic = strPicture;
    m_bDateBadge = bDateBadge;
    CxImage picture;
    // A picture that cannot be loaded leaves a null image: placing still starts, but StampSeal
    // then returns false.
    m_imgBadge = picture.Load(m_strBadgePic) ? WhiteTransparent(picture) : QImage();
    m_bPlacing = true;
    m_bOverlay = false;
    m_pBadgeList = pBadgeList;
    m_pItemsUnique = pItemsUnique;
    m_pItemsAll = pItemsAll;
    return true;
}

QRect CPreviewStamps::SealRect(const CPreviewLayout& layout, int nRotate, const QPoint& cursor)
{
    const double z = layout.m_dZoom;
    // Adding 0.5 before truncating rounds to the nearest pixel. A seal 100 wide at zoom 0.25 is 25
    // wide; with the cursor at x = 200 it is drawn from 187 to 213.
    const int32_t dw = Trunc(m_imgBadge.width() * z + 0.5);
    const int32_t dh = Trunc(m_imgBadge.height() * z + 0.5);
    const int32_t cx = cursor.x(), cy = cursor.y();
    const int32_t left = Trunc(cx - (dw / 2.0 + 0.5)), top = Trunc(cy - (dh / 2.0 + 0.5));
    const int32_t right = Trunc(cx + (dw / 2.0 + 0.5)), bottom = Trunc(cy + (dh / 2.0 + 0.5));
    // The page place counts from the seal's scaled size, not from the rounded rectangle.
    m_ptBadge = layout.ClientToPage(nRotate, dw, dh, cx, cy);
    return QRect(left, top, right - left, bottom - top);
}

bool CPreviewStamps::StampSeal(const QString& strFile, const CPreviewLayout& layout, int nRotate, int nPage,
                               const QPoint& cursor)
{
    // Cleared before the first return, so a failed stamp ends the placing too.
    m_bPlacing = false;
    if (m_imgBadge.isNull())
        return false;
    // Called for its side effect: it sets m_ptBadge for this cursor position, whatever was drawn
    // last.
    SealRect(layout, nRotate, cursor);
    const PagePoint pt = m_ptBadge;
    const double dFactor = layout.m_dPageFactor;
    if (!StampImageOnTiff(strFile, m_strBadgePic, nRotate, pt.x, pt.y, dFactor, nPage, kTransparentWhite))
        return false;
    if (!m_bDateBadge)
        QFile::remove(m_strBadgePic);

    // User 7 and seal 12 give "U7B12". The unique list takes it once, while the full list gets it
    // again with every stamp.
    const QString item = QStringLiteral("U%1B%2").arg(CServer::GetUserInfo().SUserID).arg(m_nBadgeID);
    if (m_pItemsUnique && !HasSealItem(*m_pItemsUnique, item))
        AppendSealItem(*m_pItemsUnique, item);
    if (m_pItemsAll)
        AppendSealItem(*m_pItemsAll, item);
    if (m_pBadgeList) {
        // The point is in unturned page pixels and Angle holds the turn it was stamped at. An
        // ordinary seal's picture was removed above, so its BadeFile is just a name by now.
        auto placed = std::make_unique<SealBadge_s>();
        placed->BadgeID = m_nBadgeID;
        placed->Angle = nRotate;
        placed->StartX = pt.x;
        placed->StartY = pt.y;
        placed->Factor = static_cast<float>(dFactor);
        placed->Page = nPage;
        placed->DateBadge = m_bDateBadge;
        placed->BadeFile = m_strBadgePic;
        m_pBadgeList->push_back(std::move(placed));
    }
    return true;
}

bool CPreviewStamps::CancelSeal()
{
    if (!m_bPlacing)
        return false;
    // The picture file stays on disk until the next successful BeginSeal or the destructor deletes
    // it.
    m_imgBadge = QImage();
    m_bPlacing = false;
    return true;
}

bool CPreviewStamps::BeginOverlay(const QString& strPicture, const std::vector<int32_t>& pages)
{
    DeleteOverlayPicture();
    // The path is stored before loading, so a file that cannot be read is still deleted later.
    m_strOverlayPic = strPicture;
    CxImage picture;
    if (!picture.Load(m_strOverlayPic) || !StretchOverlayToA4(picture))
        return false;
    m_vecOverlayPages = pages;
    m_imgOverlay = WhiteTransparent(picture);
    m_bPlacing = false;
    m_bOverlay = true;
    m_nOverlayOffset = 0;
    return true;
}

QRect CPreviewStamps::OverlayRect(const CPreviewLayout& layout) const
{
    const double z = layout.m_dZoom;
    // Subtracting the scroll offset makes the overlay move with the page: view top 0, overlay
    // offset -30 and scroll 100 put it at y = -130.
    return QRect(layout.m_rcView.left - layout.m_nScrollX, layout.m_rcView.top + m_nOverlayOffset - layout.m_nScrollY,
                 Trunc(m_imgOverlay.width() * z + 0.5), Trunc(m_imgOverlay.height() * z + 0.5));
}

bool CPreviewStamps::ApplyOverlay(const QString& strFile, const CPreviewLayout& layout, int nRotate, int v)
{
    if (!m_bOverlay)
        return false;
    // OverlayRect reads this offset, so it must be set first. It is in view pixels: on an unturned
    // page at zoom 0.5, v = 30 raises the overlay by 60 page pixels.
    m_nOverlayOffset = -v;
    // Showing ends even if the merge fails; the picture file then waits for the next BeginOverlay
    // or the destructor.
    m_bOverlay = false;
    m_bPlacing = false;
    const QRect rc = OverlayRect(layout);
    const PagePoint pt = layout.OverlayToPage(nRotate, rc.width(), rc.height(), rc.x(), rc.y());
    if (!MergeOverlayOnTiff(strFile, m_strOverlayPic, nRotate, pt.x, pt.y, layout.m_dPageFactor, m_vecOverlayPages,
                            kTransparentWhite))
        return false;
    DeleteOverlayPicture();
    return true;
}

bool CPreviewStamps::DropOverlay()
{
    if (!m_bOverlay)
        return false;
    m_imgOverlay = QImage();
    m_bOverlay = false;
    return true;
}

void CPreviewStamps::EndAll()
{
    // Only the modes end here. The loaded images, their files and the list pointers stay until
    // they are replaced or the object goes.
    m_bPlacing = false;
    m_bOverlay = false;
}
