#pragma once
// What the page viewer puts on its pages, apart from the window: the seal that follows the cursor
// until it is stamped, and the header or footer that lies over the page until it is merged into
// the chosen pages. Stamps and merges go into the shown file; the pictures taken out of seal and
// template files for them are private temporary files, removed when done with.
#include "CPreviewLayout.h"
#include "Records.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CPreviewStamps
{
public:
    // Seals placed on the pages of an approval: the approval window owns the list and its items.
    using SealBadgeList = std::vector<std::unique_ptr<SealBadge_s>>;

    CPreviewStamps() = default;
    CPreviewStamps(const CPreviewStamps&) = delete;
    CPreviewStamps& operator=(const CPreviewStamps&) = delete;
    ~CPreviewStamps();

    // Takes the seal's picture (a date seal's rendered file, or the picture taken out of the
    // user's seal file) and starts placing it; false, with nothing changed, when there is none.
    // The three lists are those StampSeal fills (any may be null).
    bool BeginSeal(const BadgeList_s& seal, SealBadgeList* pBadgeList, QString* pItemsUnique, QString* pItemsAll);
    bool IsPlacing() const { return m_bPlacing; }
    bool HasSealPicture() const { return !m_imgBadge.isNull(); }
    const QImage& SealPicture() const { return m_imgBadge; }
    // The seal centred on the cursor: its drawn rectangle; the page place it would be stamped at
    // becomes SealPagePoint.
    QRect SealRect(const CPreviewLayout& layout, int nRotate, const QPoint& cursor);
    PagePoint SealPagePoint() const { return m_ptBadge; }
    // Stamps the seal at the cursor into page nPage of the file and records it in the lists; ends
    // the placing either way. False when nothing was stamped.
    bool StampSeal(const QString& strFile, const CPreviewLayout& layout, int nRotate, int nPage, const QPoint& cursor);
    // Ends the placing without a stamp; false when none was going on.
    bool CancelSeal();

    // Takes a deciphered header/footer picture (the stamps own the file from now on), stretched to
    // an A4 page, for the pages given; false when it cannot be read.
    bool BeginOverlay(const QString& strPicture, const std::vector<int32_t>& pages);
    bool IsOverlayShown() const { return m_bOverlay; }
    const QImage& OverlayPicture() const { return m_imgOverlay; }
    // The client rectangle the overlay is drawn in, v view pixels above the page top (below for a
    // negative v) after MoveOverlay.
    QRect OverlayRect(const CPreviewLayout& layout) const;
    void MoveOverlay(int v) { m_nOverlayOffset = -v; }
    // Merges the overlay, moved to v, into its pages of the file and ends showing it; false when
    // nothing was merged (or none was shown).
    bool ApplyOverlay(const QString& strFile, const CPreviewLayout& layout, int nRotate, int v);
    // Ends showing the overlay; false when none was shown.
    bool DropOverlay();
    // Ends placing and showing alike (the pages they were meant for are gone).
    void EndAll();

private:
    void DeleteSealPicture();
    void DeleteOverlayPicture();

    bool m_bPlacing = false;
    int m_nBadgeID = 0;
    QString m_strBadgePic;
    bool m_bDateBadge = false;
    QImage m_imgBadge;                 // white made transparent, for drawing
    PagePoint m_ptBadge;
    SealBadgeList* m_pBadgeList = nullptr;
    QString* m_pItemsUnique = nullptr;
    QString* m_pItemsAll = nullptr;

    bool m_bOverlay = false;
    QImage m_imgOverlay;               // as long as an A4 page, white made transparent
    QString m_strOverlayPic;
    int m_nOverlayOffset = 0;
    std::vector<int32_t> m_vecOverlayPages;
};
