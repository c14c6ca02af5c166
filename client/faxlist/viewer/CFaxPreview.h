#pragma once

#include "CPreviewLayout.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAudioPanel;
class CMemBitmap;

// The page viewer: shows one fax file a page at a time with zoom, fitting, rotation of the shown
// copy, paging and panning by dragging, wheel and scroll bars. Stored faxes are enciphered; they
// are deciphered with the user's log-on id into a private temporary copy that lives as long as
// the file is shown. Only the visible part of the page is resampled, after a layout change, never
// at a paint.
class CFaxPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CFaxPreview(QWidget* parent = nullptr);
    ~CFaxPreview() override;

    // Shows a file (the placeholder page when it does not exist); true when a page is shown.
    bool OpenFaxFile(const QString& strPath, int nFaxID, bool bNoAudit);
    // Shows the caller's file again from scratch; false when it is gone or shows no page.
    bool ReloadFax();
    // Shows the shown copy again without deciphering (after this viewer changed it).
    bool RefreshShownFile();
    void CloseFax();
    QString GetFilePath() const { return m_strShowFile; }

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

    // The dialog that chooses pages to delete out of a count, filled by the window that owns it;
    // until then page deletion stays disabled.
    using PageChooser = std::function<bool(QWidget* owner, int nPageCount, std::vector<int32_t>& pages)>;
    static void SetPageChooser(PageChooser chooser);

    int m_nFaxID = 0;
    bool m_bNoAudit = false;
    bool m_bAudio = false;
    int m_nPageCount = 0;
    int m_nCurPage = 0;
    int m_nRotate = 0;

    // The voice message panel, shown while a recording is.
    CAudioPanel* AudioPanel() const { return m_pAudioPanel; }

    const CPreviewLayout& Layout() const { return m_layout; }
    bool HasPage() const { return m_pPage != nullptr; }
    // The resampled picture of the view rectangle (top row first); null before a rendering.
    const uint32_t* DisplayBits() const { return m_display.empty() ? nullptr : m_display.data(); }

signals:
    // The shown page and the number of pages, after every page change, open and refused page number.
    void PreviewPageCounter(int nCurPage, int nPageCount);
    // The zoom, the page or the file changed, and with them what the commands can do.
    void CommandStateChanged();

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
    bool ShowFile(bool bDecipher);
    void LayoutAudioPanel();
    bool WriteBackStoredFile();
    bool LoadPageImage(const QString& strPath, int nIndex);
    static int CountPages(const QString& strPath);
    void FreePage();
    void ShowCurrentPage();
    void Rotate(bool bRight);
    void RelayoutAfterTurn();
    void ApplyZoom(double dValue, CPreviewLayout::ZoomMode mode);
    void ScrollBy(int dx, int dy);
    void RenderView();
    void RefreshClient();
    void UpdateScrollBars(bool bHorz, int hMax, int hPage, int hPos, bool bVert, int vMax, int vPage, int vPos);
    void RemoveScrollBars();
    void DeleteTempCopy();
    void NotifyPageCounter() { emit PreviewPageCounter(m_nCurPage, m_nPageCount); }
    bool ViewScrollOn() const;

    QString m_strFile;
    QString m_strShowFile;
    bool m_bTempCopy = false;

    CPreviewLayout m_layout;
    std::vector<uint32_t> m_pageBits;   // the shown page, top row first
    std::unique_ptr<CMemBitmap> m_pPage;
    std::vector<uint32_t> m_display;    // m_rcView's picture, top row first

    bool m_bDragging = false;
    QPoint m_ptAnchor;
    QPoint m_ptCursor{-1, -1};
    bool m_bSettingBars = false;        // our own scroll bar changes are not pans
    bool m_bRelayoutPending = false;
    QPixmap m_pattern;
    CAudioPanel* m_pAudioPanel = nullptr;
};
