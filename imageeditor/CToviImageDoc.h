#pragma once
// One image file of one or more pages, of which one page at a time is loaded for editing. A fax
// page (1728 pixels across, 98 or 196 lines per inch) is scaled to square pixels for editing and
// back when saved; a multi-page file is saved with all its pages. Every change of page pixels is
// bracketed by BeginEdit and EndEdit: the outermost bracket takes one undo step (at most 256),
// which keeps what the edit changed, and on closing repaints what changed in the views. The
// document is modified while its page differs from what was last saved, which undo and redo can
// lead away from and back to.
#include "Image.h"
#include "PagePatch.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <deque>
#include <memory>

class QFont;

// Process-wide drawing settings shared by every view: the pen width of lines and outlines (the
// line-style gallery's index + 1) and the brush shape (the brush-style gallery's index).
extern int g_nLineWidth;
extern int g_nBrushShape;

class CToviImageDoc : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoLimit = 256;
    static constexpr int kNewPageWidth = 1728;

    explicit CToviImageDoc(QObject* parent = nullptr);
    ~CToviImageDoc() override;

    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    void OnCloseDocument();
    // Saves under path, or asks for a name first when path is empty; with replace the document
    // takes the new name.
    bool DoSave(const QString& path, bool replace = true);
    // Asks whether to save a modified document; false when the user cancelled (or a wanted save
    // failed). When closing, a No gives up the edit the working copy may hold unstored.
    bool SaveModified(bool closing = false);

    const QString& GetPathName() const { return m_strPath; }
    const QString& GetTitle() const { return m_strTitle; }
    bool IsModified() const { return m_bModified; }
    // Not modified: the page as it stands counts as saved. Modified: no page of the history does.
    void SetModifiedFlag(bool modified = true);
    // The document is the working file named on the command line.
    bool IsWorkFile() const;

    Image* GetPage() const { return m_pImage.get(); }
    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetLoadedWidth() const { return m_nLoadedWidth; }
    int GetLoadedHeight() const { return m_nLoadedHeight; }
    bool IsSizeChanged() const { return m_bSizeChanged; }
    // Rotation turns the page; the loaded size turns with it so the save scales back to it.
    void SwapLoadedSize();
    // Turns the page a quarter left or right: one undo step, and the document is modified.
    void RotatePage(bool left);

    void BeginEdit();
    void EndEdit();
    // A snapshot that cannot be unpacked (out of memory) is dropped with its step, and the user is
    // told; the page stays as it is.
    void Undo();
    void Redo();
    void ClearUndo();
    void ClearRedo();
    int UndoCount() const { return int(m_undo.size()); }
    int RedoCount() const { return int(m_redo.size()); }

    void NormalizePageSize();

    // Page commands: previous (32800), chosen in the page box (32799), next (32801).
    void OnPagePrev();
    void OnPageNext();
    void OnPageSelect();
    // Loads page index of the file (the save question first when the page was changed).
    bool GoToPage(int index);
    bool CanPagePrev() const { return m_nPageCount > 0 && m_nCurrentPage > 0; }
    bool CanPageNext() const { return m_nPageCount > 0 && m_nCurrentPage < m_nPageCount - 1; }
    // The working file is saved under its own name only, unless its edit cannot reach the stored
    // fax any more: it can then be kept elsewhere.
    bool CanSaveAs() const;

    // Drawing operations in top-down page coordinates, colours 0x00BBGGRR.
    void SetPixel(uint32_t color, int x, int y);
    void DrawThickLine(QPoint from, QPoint to, uint32_t color, int width);
    void DrawRectangle(QPoint first, QPoint second, uint32_t color);
    void FillRectangle(QPoint first, QPoint second, uint32_t color);
    void DrawEllipse(QPoint first, QPoint second, uint32_t color);
    void FillEllipse(QPoint first, QPoint second, uint32_t outline, uint32_t fill);
    void FloodFill(QPoint start, uint32_t fill, uint32_t replace);
    // One line of text one text height per line index below the origin; 0 when the font says
    // nothing of its face.
    int DrawTextLine(const QFont& font, uint32_t color, QPoint origin, int line, const QString& text);
    // The picture's non-white pixels in one colour, its bottom-left pixel on the point.
    void StampBitmap(uint32_t color, QPoint point, const QImage& picture);

    // Selections of the page (ids of the page's selection layers).
    bool GetSelectionRect(int32_t id, QRect& rect) const;
    bool CopySelection(int32_t id);
    bool CutSelection(int32_t id);
    Selection* PasteSelection(int32_t id);
    bool MoveSelection(int32_t id, QPoint topLeft);
    bool DropSelection(int32_t id);
    Selection* LiftSelectionArea(int32_t id, const std::vector<QPoint>& points, int shape);

signals:
    // The views repaint area (top-down page pixels), or all of the page and take its size when
    // area is null.
    void Updated(const QRect& area = QRect());
    // The page box of the frame shows the document's pages again.
    void PagesChanged();
    void ModifiedChanged(bool modified);

private:
    // An undo or redo step, with the size the page is saved back to and the quarter turns of the
    // page from the page as read, which a rotation in between may have changed. A drawing records
    // only the pixels it changes (patch); an edit of the whole page, of its form or of its
    // floating selections records the whole page as it was (image).
    struct Snapshot {
        std::unique_ptr<Image> image;
        PagePatch patch;
        int loadedWidth = 0;
        int loadedHeight = 0;
        int turns = 0;
    };
    using History = std::deque<Snapshot>;

    // What tells a file written since it was read: its identity (a file written beside it and
    // renamed into place is a new one), size and time of change to the nanosecond. All zero for
    // no file.
    struct FileState {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t changedNs = 0;
        static FileState Of(const QString& path);
        bool operator!=(const FileState& other) const;
    };

    void Reset();
    // The page just read is the page as loaded: its size, and the page itself when it is scaled
    // for editing, for the save.
    void TakeLoadedPage();
    // The edited page back at the size it was loaded at: it keeps what was drawn on it in any
    // colour, and every pixel not drawn on is the one read.
    void ScaleBack(CxImage& page) const;
    // Before pixels of area change: the open step saves what they hold, and the views will paint
    // the area again. keepsForm false: the page's form changes, so every pixel does.
    void KeepArea(const QRect& area, bool keepsForm = true);
    // Before a change of the whole page or of its selections: the open step holds the whole page.
    void KeepWholePage();
    // The newest step of the list, when it holds changed pixels only, made the whole page it
    // stands for: the edit about to be made changes more than pixels (or the page's form).
    void MakeWhole(History& history);
    // The format a save under path writes: the working file is always a TIFF.
    uint32_t SaveFormat(const QString& path) const;
    // Writes every page, the edited one from here and the others as the document's file holds
    // them, as one TIFF or GIF at path; false with the reason in error.
    bool WriteAllPages(const QString& path, uint32_t format, CxImage& edited, QString& error) const;
    // Why a save under path does not write: its type is none the editor writes.
    static QString UnwritableTypeText(const QString& path);
    // The modified flag from where the page stands against the save point.
    void UpdateModified();
    // The page changed where it stands, with no step of the history taken for it.
    void ChangedInPlace();
    // The step at history depth (the undo list's size when the page was at it) is gone; the
    // steps above it move down one.
    void ForgetStep(int depth);
    // Moves the newest step of from in place of the page, and the page onto to; false (step
    // dropped, user told) when the step cannot be unpacked.
    bool SwapSnapshot(History& from, History& to, unsigned messageId);
    // Asks for the name and type of a Save As; empty when cancelled.
    QString AskSaveName(const QString& offered) const;
    void StrokeEllipse(QPoint first, QPoint second, int width, uint32_t color);
    void DrawSpan(float x, float y, bool steep, uint32_t color, int width);
    // The page's pixel at a top-down point.
    uint32_t PixelAt(int x, int y) const;

    QString m_strPath;
    QString m_strTitle;
    bool m_bModified = false;
    int m_nPageCount = 0;
    // The page (from 0) at which the document's file is cut short, -1 when it is whole.
    int m_nCutPage = -1;
    int m_nCurrentPage = 0;
    // The document's file as it was when read or last saved.
    FileState m_fileState;
    std::unique_ptr<Image> m_pImage;
    int m_nLoadedWidth = 0;
    int m_nLoadedHeight = 0;
    bool m_bSizeChanged = false;
    // The page as read when it is scaled for editing, not turned, and the page's quarter turns to
    // the right from it.
    std::unique_ptr<CxImage> m_pLoaded;
    int m_nTurns = 0;
    double m_dPageRatio = 297.0 / 210.0;
    History m_undo;
    History m_redo;
    int m_nEditNesting = 0;
    // The newest undo step is the one the open bracket records into.
    bool m_bRecording = false;
    // What the open bracket changed, for the repaint at its close.
    QRect m_editArea;
    bool m_bEditWhole = false;
    // The history depth (the undo list's size) at which the page is the one last saved, above
    // the undo list's size when it lies among the redo steps; kNoSavePoint when no undo or redo
    // leads back to it.
    static constexpr int kNoSavePoint = -1;
    int m_nSavePoint = 0;
};

// The image library's format number of a path by its extension (0 when not recognised).
uint32_t TypeFromExtension(const QString& path);
