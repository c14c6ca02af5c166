#pragma once

#include "CFaxPreviewFile.h"
#include "CShownPages.h"
#include "CPreviewLayout.h"
#include "CPreviewStamps.h"
#include "Records.h"
#include "WndMessages.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CAudioPanel;

// The page viewer: shows one fax file a page at a time with zoom, fitting, rotation of the shown
// copy, paging and panning by dragging, wheel and scroll bars. The file itself, its deciphered
// copy and what is written back from it are CFaxPreviewFile's. Only the visible part of the page
// is resampled, after a layout change, never at a paint.
//
// The viewer also changes the file it shows: it stamps seals where the user clicks, merges a
// header or footer into chosen pages, puts cover pages in front, deletes pages and hands the file
// to the image editor. Stamps and merges go into the shown file only (m_bModified tells the
// hosting window); the approval window decides whether the stored fax takes them.
class CFaxPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Messages the viewer takes through its handle: from the main window after the image editor
    // saved the file, and from its frame's page box and header/footer position bar.
    enum {
        WM_FAXIMAGE_REFRESH = 0x860,
        WM_PREVIEW_HEADERMOVE = 0x862,  // wParam: the position box's value
        WM_PREVIEW_HEADERAPPLY = 0x863, // wParam: the position box's value
        WM_PREVIEW_HEADERCANCEL = 0x864,
        WM_PREVIEW_GOTOPAGE = 0x865,    // wParam: pointer to the page box's QString
    };
    // Seals placed on the pages of an approval: the approval window owns the list and its items.
    using SealBadgeList = CPreviewStamps::SealBadgeList;

    explicit CFaxPreview(QWidget* parent = nullptr);
    ~CFaxPreview() override;

    // Shows a file (the placeholder page when it does not exist); true when a page is shown.
    bool OpenFaxFile(const QString& strPath, int nFaxID, bool bNoAudit);
    // Shows the caller's file again from scratch; false when it is gone or shows no page.
    bool ReloadFax();
    // Shows the shown copy again without deciphering (after this viewer changed it). With
    // bFirstPageSame only later pages changed, and the first page decoded before is shown as it is.
    bool RefreshShownFile(bool bFirstPageSame = false);
    void CloseFax();
    // The last file could not be shown because a part of the installation is missing (the page
    // library, the audio module), not because the file is damaged; that part has been named by its
    // own message.
    bool PartMissing() const { return m_bPartMissing; }
    // The last file could not be shown because its plain copy found no room on the disk, not
    // because it is damaged.
    bool NoRoom() const { return m_file.NoRoom(); }
    QString GetFilePath() const { return m_file.ShownPath(); }

    // Whether a command of the viewer can run now (the toolbar and menus ask).
    bool IsCommandEnabled(int nID) const;
    // Runs a command of the viewer by its id; false for an id it does not have or a disabled one.
    bool OnCommand(int nID);

    void OnZoomIn();
    void OnZoomOut();
    void OnRotateLeft();
    void OnRotateRight();
    void OnOriginalSize();
    void OnFitToWindow();
    void OnFirstPage();
    void OnPrevPage();
    void OnNextPage();
    void OnLastPage();
    // A page number typed in the page box: goes there, or restores the box and says why not.
    void OnGotoPage(const QString& text);
    // The image editor saved the shown file.
    void OnFaxImageRefresh();
    // Asks which pages to delete (the page chooser), then deletes them.
    void OnDeletePages();
    // Deletes the pages (numbers from 1) from the shown file, and from the stored file it came
    // from, which stays enciphered; refuses to delete every page and asks first. False when
    // nothing was deleted.
    bool DeletePages(const std::vector<int32_t>& pages);


    // The handle that messages reach this viewer by; its number is the image editor's token.
    WndHandle Handle() const { return m_hWnd; }

    // Lets the user place the seal on the shown page: it follows the cursor until the left button
    // stamps it (right button: cancelled). Each stamp appends the seal's item "U<user>B<seal>" to
    // pItemsAll and, when not there yet, to pItemsUnique, and adds the seal with its place to
    // pBadgeList; any of the three may be null. Nothing happens when the seal's picture cannot be
    // taken out of its file.
    void BeginPlaceSeal(const BadgeList_s& seal, SealBadgeList* pBadgeList, QString* pItemsUnique, QString* pItemsAll);
    // Asks for one of the user's seals, then places it (items into m_strBadgeItems and m_strBadgeItems2).
    void OnStampSeal();
    // Asks for a header/footer template and its pages, then shows it over the page to be moved.
    void OnHeaderFooter();
    // Asks for a cover template and puts its pages in front of the file.
    void OnCoverPage();
    // Starts the image editor on the file; it answers through the main window with WM_FAXIMAGE_REFRESH.
    void OnEditImage();
    // The header/footer position box: the overlay moves to v view pixels above the page top (below
    // for a negative v), is merged into the chosen pages there, or is dropped.
    void OnHeaderMove(int v);
    void OnHeaderApply(int v);
    void OnHeaderCancel();

    bool IsPlacing() const { return m_stamps.IsPlacing(); }
    bool IsOverlayShown() const { return m_stamps.IsOverlayShown(); }
    // The page place of the seal under the cursor, the client rectangle the overlay is drawn in.
    PagePoint BadgePagePoint() const { return m_stamps.SealPagePoint(); }
    QRect OverlayRect() const;

    int m_nFaxID = 0;
    bool m_bNoAudit = false;
    bool m_bAudio = false;
    bool m_bPartMissing = false;
    int m_nPageCount = 0;
    int m_nCurPage = 0;
    int m_nRotate = 0;
    // The shown file was changed by a stamp, a header/footer or a cover.
    bool m_bModified = false;
    // Seal items of the viewer's own stamp command, without and with repeats.
    QString m_strBadgeItems;
    QString m_strBadgeItems2;
    QStringList m_arrUserBadges;

    // The voice message panel, shown while a recording is.
    CAudioPanel* AudioPanel() const { return m_pAudioPanel; }

    const CPreviewLayout& Layout() const { return m_layout; }
    bool HasPage() const { return m_pages.Page() != nullptr; }
    // The resampled picture of the view rectangle (top row first); null before a rendering.
    const uint32_t* DisplayBits() const { return m_display.empty() ? nullptr : m_display.data(); }

signals:
    // The shown page and the number of pages, after every page change, open and refused page number.
    void PreviewPageCounter(int nCurPage, int nPageCount);
    // The zoom, the page or the file changed, and with them what the commands can do.
    void CommandStateChanged();
    // The frame is asked to show its header/footer position bar (with the box at 0) or to hide it.
    void OverlayBarRequest(bool bShow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // True when a page or a recording is shown.
    bool ShowFile(bool bDecipher, bool bFirstPageSame = false);
    void LayoutAudioPanel();
    void ShowCurrentPage();
    void Rotate(bool bRight);
    // Shows the page the move leads to; stays where it is when there is none.
    void MovePage(PageMove move);
    void RelayoutAfterTurn();
    void ApplyZoom(double dValue, CPreviewLayout::ZoomMode mode);
    void ScrollBy(int dx, int dy);
    void RenderView();
    void RefreshClient();
    void UpdateScrollBars(bool bHorz, int hMax, int hPage, int hPos, bool bVert, int vMax, int vPage, int vPos);
    void RemoveScrollBars();
    void NotifyPageCounter() { emit PreviewPageCounter(m_nCurPage, m_nPageCount); }
    bool ViewScrollOn() const;
    // Whether the point lies on the drawn page while the page is larger than the window (it can
    // be dragged there); the hand cursor shows it.
    bool IsOverDraggablePage(const QPoint& pt) const;
    void ChooseCursor(const QPoint& pt);
    LResult OnMessage(unsigned int msg, WParam wParam, LParam lParam);
    void EnableOverlayBar(bool bShow);
    void StampSeal();
    void DropOverlay();
    void RefreshAfterFileChange();

    CFaxPreviewFile m_file;
    CShownPages m_pages;
    CPreviewStamps m_stamps;

    CPreviewLayout m_layout;
    std::vector<uint32_t> m_display;    // m_rcView's picture, top row first

    bool m_bDragging = false;
    QPoint m_ptAnchor;
    QPoint m_ptCursor{-1, -1};
    bool m_bSettingBars = false;        // our own scroll bar changes are not pans
    bool m_bRelayoutPending = false;
    QPixmap m_pattern;
    QPixmap m_voicePicture;
    CAudioPanel* m_pAudioPanel = nullptr;
    WndHandle m_hWnd = 0;
};
