#include "CToviImageDoc.h"

#include "CheckedSaveFile.h"
#include "CMainFrame.h"
#include "EditorHelpers.h"
#include "FaxFileCipher.h"
#include "ImageEditorArgs.h"
#include "MsgBox.h"
#include "SystemReason.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <sys/stat.h>

int g_nLineWidth = 1;
int g_nBrushShape = 0;

namespace {

struct ImageFileType {
    uint32_t type;
    unsigned nameId; // the type's name in the string table, as the open dialog names it
    const char* pattern;
};

// The texts of a step of the history that could not be unpacked, and of a saved fax that could
// not be enciphered back onto the client's file.
constexpr unsigned kUndoFailedText = 40430;
constexpr unsigned kRedoFailedText = 40431;
constexpr unsigned kStoreFailedText = 40432;
// Before a one-page type is written from a document of several pages.
constexpr unsigned kOnePageTypeText = 40433;
// The reason a save failed, below the failure; the reasons the editor gives itself: a type it does
// not write, a name without a type, and the document's own pages that cannot be read.
constexpr unsigned kReasonText = 40434;
constexpr unsigned kUnwritableTypeText = 40435;
constexpr unsigned kNoExtensionText = 40436;
constexpr unsigned kPagesUnreadableText = 40437;
// A file cut short: told when it is opened, and asked before it is saved over.
constexpr unsigned kCutPageText = 40460;
constexpr unsigned kSaveOverCutText = 40461;
// Why a file cannot be opened, where the editor knows it: the file is empty. And the question
// before a save over a file another program wrote since it was read.
constexpr unsigned kEmptyFileText = 40470;
constexpr unsigned kChangedOnDiskText = 40475;
// The working copy of a stored fax is gone (removed by someone else): the pages not shown went
// with it.
constexpr unsigned kWorkCopyGoneText = 40479;

// Lines of a standard and of a fine fax page that make the 297 mm of an A4 page; the page is
// shown 1728 pixels across for its 210 mm.
constexpr long double kStandardLinesA4 = 1100;
constexpr long double kFineLinesA4 = 2200;

// The writable types the save dialog offers, in its order.
const ImageFileType kWritableTypes[] = {
    {IMAGE_FORMAT_BMP, 125, "*.bmp"},
    {IMAGE_FORMAT_GIF, 129, "*.gif"},
    {IMAGE_FORMAT_JPG, 127, "*.jpg;*.jpeg"},
    {IMAGE_FORMAT_PNG, 131, "*.png"},
    {IMAGE_FORMAT_TIF, 135, "*.tif;*.tiff"},
    {IMAGE_FORMAT_JP2, 139, "*.j2k;*.jp2"},
};

QString FilePathText(const QString& format, const QString& path)
{
    return QString(format).replace(QLatin1String("%s"), path);
}

// The word that the file at path cannot be opened, with the reason where the editor can say
// it: the stored fax it stands for could not be deciphered into it, or it is empty.
QString OpenFailedText(const QString& path)
{
    const QString text = FilePathText(QString::fromUtf8("打开文件(%s)失败!!!"), path);
    QString reason;
    if (path == g_strWorkFile && !g_strWorkCopyFault.isEmpty())
        reason = g_strWorkCopyFault;
    else if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        reason = ImageString(kEmptyFileText);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + ImageString(kReasonText).arg(reason);
}

} // namespace

uint32_t TypeFromExtension(const QString& path)
{
    // The extension is the text after the last dot of the file's name, matched whole and in any
    // case against the patterns of the open dialog's types: "UP.TIF" is a TIFF, while "a.t" and a
    // name without a dot are none.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return IMAGE_FORMAT_ANY;
    const QString pattern = QStringLiteral("*.") + name.mid(dot + 1).toLower();
    static const std::pair<unsigned, uint32_t> kOrder[] = {
        {126, IMAGE_FORMAT_BMP}, {128, IMAGE_FORMAT_JPG}, {130, IMAGE_FORMAT_GIF}, {133, IMAGE_FORMAT_PNG},
        {136, IMAGE_FORMAT_TIF}, {138, IMAGE_FORMAT_TGA}, {140, IMAGE_FORMAT_JP2}};
    for (const auto& [id, type] : kOrder) {
        if (!ImageString(id).split(QLatin1Char(';')).contains(pattern, Qt::CaseInsensitive))
            continue;
        // The JPEG 2000 patterns name three formats.
        if (pattern == QLatin1String("*.jpc") || pattern == QLatin1String("*.j2c"))
            return IMAGE_FORMAT_JPC;
        if (pattern == QLatin1String("*.pgx"))
            return IMAGE_FORMAT_PGX;
        return type;
    }
    return IMAGE_FORMAT_ANY;
}

CToviImageDoc::FileState CToviImageDoc::FileState::Of(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileState();
    return FileState{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                     int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool CToviImageDoc::FileState::operator!=(const FileState& other) const
{
    return device != other.device || inode != other.inode || size != other.size || changedNs != other.changedNs;
}

CToviImageDoc::CToviImageDoc(QObject* parent) : QObject(parent)
{
}

CToviImageDoc::~CToviImageDoc() = default;

void CToviImageDoc::Reset()
{
    ClearUndo();
    m_nEditNesting = 0;
    ClearRedo();
    m_pImage.reset();
    m_pLoaded.reset();
    m_nPageCount = 0;
    m_nCutPage = -1;
    m_nCurrentPage = 0;
}

void CToviImageDoc::SetModifiedFlag(bool modified)
{
    m_nSavePoint = modified ? kNoSavePoint : UndoCount();
    UpdateModified();
}

void CToviImageDoc::UpdateModified()
{
    const bool modified = m_nSavePoint != UndoCount();
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit ModifiedChanged(modified);
}

void CToviImageDoc::ChangedInPlace()
{
    if (m_nSavePoint == UndoCount())
        m_nSavePoint = kNoSavePoint;
}

void CToviImageDoc::ForgetStep(int depth)
{
    if (m_nSavePoint == depth)
        m_nSavePoint = kNoSavePoint;
    else if (m_nSavePoint > depth)
        --m_nSavePoint;
}

bool CToviImageDoc::IsWorkFile() const
{
    return !m_strPath.isEmpty() && m_strPath == g_strWorkFile;
}

bool CToviImageDoc::CanSaveAs() const
{
    return !IsWorkFile() || g_bStorePending || !QFileInfo::exists(m_strPath);
}

bool CToviImageDoc::OnNewDocument()
{
    Reset();
    // A new page is a fine fax page of the page ratio's length, shown as a loaded one is.
    const int height = qRound(double(m_dPageRatio * 210 / 297 * kFineLinesA4));
    auto image = std::make_unique<Image>(kNewPageWidth, height);
    if (!image->IsValid())
        return false;
    image->Clear(200);
    image->SetXDPI(204);
    image->SetYDPI(196);
    m_pImage = std::move(image);
    m_nPageCount = 1;
    TakeLoadedPage();
    m_strPath.clear();
    m_strTitle = QStringLiteral("ToviImage1");
    SetModifiedFlag(false);
    emit PagesChanged();
    emit Updated();
    return true;
}

bool CToviImageDoc::OnOpenDocument(const QString& path)
{
    Reset();
    auto image = std::make_unique<Image>();
    if (!image->Load(path, TypeFromExtension(path))) {
        EditorMessageBox(nullptr, MB_ICONWARNING, OpenFailedText(path), QString::fromUtf8("提示"));
        return false;
    }
    m_pImage = std::move(image);
    m_nCutPage = m_pImage->GetCutPage();
    // The page a file is cut at and those after it cannot be opened: the document is the pages
    // before it, and that is what a save writes.
    m_nPageCount = m_nCutPage >= 0 ? std::min(m_nCutPage, m_pImage->GetNumFrames()) : m_pImage->GetNumFrames();
    TakeLoadedPage();
    m_strPath = path;
    m_fileState = FileState::Of(path);
    m_strTitle = DocumentTitle(path);
    SetModifiedFlag(false);
    emit PagesChanged();
    emit Updated();
    if (m_nCutPage >= 0)
        EditorMessageBox(nullptr, MB_ICONWARNING, ImageString(kCutPageText).arg(path).arg(m_nCutPage + 1),
                         QString::fromUtf8("提示"));
    return true;
}

void CToviImageDoc::TakeLoadedPage()
{
    m_nLoadedWidth = int(m_pImage->GetWidth());
    m_nLoadedHeight = int(m_pImage->GetHeight());
    m_nTurns = 0;
    m_pLoaded = std::make_unique<CxImage>(static_cast<const CxImage&>(*m_pImage));
    NormalizePageSize();
    // Only a page scaled for editing is scaled back against the page read.
    if (!m_bSizeChanged)
        m_pLoaded.reset();
}

void CToviImageDoc::ScaleBack(CxImage& page) const
{
    CxImage loaded(*m_pLoaded);
    for (int i = 0; i < m_nTurns; ++i)
        loaded.RotateRight();
    page.ResampleBack(loaded);
}

void CToviImageDoc::NormalizePageSize()
{
    if (!m_pImage)
        return;
    int w = int(m_pImage->GetWidth()), h = int(m_pImage->GetHeight());
    const long double xdpi = m_pImage->GetXDPI(), ydpi = m_pImage->GetYDPI();
    // The page keeps its own length, longer or shorter than A4, fine or standard alike. Both are
    // made longer in square pixels, never shorter, so every line of the file has rows of its own
    // and comes back from them when saved.
    const auto lengthOf = [](long double lines, long double dpi) {
        return lines * 297 / (dpi > 98 ? kFineLinesA4 : kStandardLinesA4);
    };
    const long double length = w == kNewPageWidth ? lengthOf(h, ydpi) : lengthOf(w, xdpi);
    m_dPageRatio = double(length / 210);
    if (w == kNewPageWidth) {
        h = int(m_dPageRatio * kNewPageWidth);
        m_bSizeChanged = true;
    } else if (h == kNewPageWidth) {
        w = int(m_dPageRatio * kNewPageWidth);
        m_bSizeChanged = true;
    } else {
        m_bSizeChanged = false;
    }
    if (w != int(m_pImage->GetWidth()) || h != int(m_pImage->GetHeight()))
        m_pImage->Resample(w, h, 1);
}

uint32_t CToviImageDoc::SaveFormat(const QString& path) const
{
    return IsWorkFile() && path == m_strPath ? IMAGE_FORMAT_TIF : TypeFromExtension(path);
}

bool CToviImageDoc::WriteAllPages(const QString& path, uint32_t format, CxImage& edited, QString& error) const
{
    CheckedSaveFile file(path);
    // Written beside the target and renamed over it only once the disk took every byte, so a
    // failed save leaves the old file whole.
    const auto written = [&file, &error](bool encoded) {
        if (encoded && file.commit())
            return true;
        file.cancel();
        error = FileReason(file.errorString());
        return false;
    };
    if (!file.open())
        return written(false);
    if (m_nPageCount <= 1 || m_strPath.isEmpty()) {
        CxImage* const page = &edited;
        return written(CxImage::EncodeF(file.device(), &page, 1, format));
    }
    // The document's file is read once, its pages in order.
    QFile source(m_strPath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = ImageString(kPagesUnreadableText).arg(m_strPath) + QLatin1Char(' ') + FileReason(source);
        return false;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    // A TIFF into a TIFF: the pages not edited are copied as stored, never decoded.
    if (format == IMAGE_FORMAT_TIF) {
        QByteArray out;
        QString copyError;
        if (CxImage::ChangeTiffPages(
                bytes, [this](int32_t page, int32_t) { return page == m_nCurrentPage; },
                [&edited](CxImage& page) {
                    page = edited;
                    return true;
                },
                out, &copyError, m_nPageCount))
            return written(CxImage::WriteWhole(file.device(), out));
        // Decoding every page writes the same pages, only slower.
        qWarning("The pages of %s cannot be copied as stored (%s); every page is decoded and written again",
                 qUtf8Printable(m_strPath), qUtf8Printable(copyError));
    }
    std::vector<std::unique_ptr<CxImage>> others;
    if (!CxImage::DecodeFrames(bytes, TypeFromExtension(m_strPath), others, m_nPageCount) ||
        m_nCurrentPage >= int(others.size())) {
        error = ImageString(kPagesUnreadableText).arg(m_strPath);
        return false;
    }
    std::vector<CxImage*> pages;
    for (const auto& page : others)
        pages.push_back(page.get());
    pages[size_t(m_nCurrentPage)] = &edited;
    return written(CxImage::EncodeF(file.device(), pages.data(), int32_t(pages.size()), format));
}

QString CToviImageDoc::UnwritableTypeText(const QString& path)
{
    QStringList writable;
    for (const ImageFileType& row : kWritableTypes)
        writable += QString::fromLatin1(row.pattern).split(QLatin1Char(';'));
    const QString suffix = QFileInfo(path).suffix();
    const QString list = writable.join(QString::fromUtf8("、"));
    return suffix.isEmpty() ? ImageString(kNoExtensionText).arg(list)
                            : ImageString(kUnwritableTypeText).arg(suffix.toUpper(), list);
}

bool CToviImageDoc::OnSaveDocument(const QString& path)
{
    const bool workFile = IsWorkFile() && path == m_strPath;
    if (!m_pImage)
        return false;
    const uint32_t format = SaveFormat(path);
    QString reason;
    bool saved = false;
    // A working copy someone removed comes back from the stored fax it was deciphered from, so
    // that the pages not shown are written as they were.
    if (workFile && !QFileInfo::exists(m_strPath) && !RestoreWorkCopy()) {
        reason = ImageString(kWorkCopyGoneText);
    } else if (!CxImage::CanWrite(format)) {
        reason = UnwritableTypeText(path);
    } else {
        Image copy(*m_pImage);
        copy.MergeAllSelections();
        if (m_bSizeChanged)
            ScaleBack(copy);
        if (format == IMAGE_FORMAT_TIF || format == IMAGE_FORMAT_GIF) {
            saved = WriteAllPages(path, format, copy, reason);
        } else {
            saved = copy.Save(path, format);
            reason = FileReason(copy.GetLastError());
        }
    }
    if (!saved) {
        EditorMessageBox(nullptr, MB_ICONWARNING,
                         FilePathText(QString::fromUtf8("保持文件(%s)失败!!!"), path) + QLatin1Char('\n') +
                             ImageString(kReasonText).arg(reason),
                         QString::fromUtf8("提示"));
        return false;
    }
    // The file is this document's own writing now, whatever becomes of storing it further.
    if (path == m_strPath)
        m_fileState = FileState::Of(path);
    if (workFile && !NotifyFaxClient(&reason)) {
        // The edit lives only in the working copy now: the document stays modified and the copy
        // is kept until a later save stores it or the user discards it.
        QString text = ImageString(kStoreFailedText).arg(g_strWorkFile, g_strFaxFile);
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + ImageString(kReasonText).arg(reason);
        EditorMessageBox(nullptr, MB_ICONWARNING, text, QString::fromUtf8("提示"));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CToviImageDoc::DoSave(const QString& path, bool replace)
{
    if (!m_pImage)
        return false;
    QString name = path;
    if (name.isEmpty()) {
        QString offered = m_strPath;
        const int dot = offered.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            offered = offered.left(dot);
        if (offered.isEmpty() && replace) {
            offered = QFileInfo(m_strTitle).completeBaseName();
            if (offered.contains(QRegularExpression(QStringLiteral("[#%;/\\\\]"))))
                offered = QStringLiteral("UntitledImage");
        }
        name = AskSaveName(offered);
        if (name.isEmpty())
            return false;
    }
    // A type of one page keeps only the page shown; the others would be gone without a word.
    const uint32_t format = SaveFormat(name);
    const bool onePage = CxImage::CanWrite(format) && format != IMAGE_FORMAT_TIF && format != IMAGE_FORMAT_GIF;
    if (onePage && m_nPageCount > 1 &&
        EditorMessageBox(nullptr, MB_YESNO | MB_ICONWARNING,
                         ImageString(kOnePageTypeText)
                             .arg(QFileInfo(name).suffix().toUpper())
                             .arg(m_nCurrentPage + 1)
                             .arg(m_nPageCount - 1),
                         QString::fromUtf8("提示")) != IDYES)
        return false;
    // Written over the file it was read from, a file cut short loses what could not be read of it.
    const bool overOwnFile = !m_strPath.isEmpty() && name == m_strPath;
    if (overOwnFile && m_nCutPage >= 0 &&
        EditorMessageBox(nullptr, MB_YESNO | MB_ICONWARNING,
                         ImageString(kSaveOverCutText).arg(m_strPath).arg(m_nCutPage + 1),
                         QString::fromUtf8("提示")) != IDYES)
        return false;
    // Another program (or another editor window) that wrote the file since it was read would lose
    // what it wrote without a word. A stored fax is written by the save where it is stored,
    // enciphered: that file is the one another editor window on the same fax writes too. A file
    // that is gone holds nothing a save would replace: the save says what becomes of it.
    const bool ownFileChanged =
        overOwnFile && QFileInfo::exists(m_strPath) && FileState::Of(m_strPath) != m_fileState;
    const QString writtenElsewhere = !overOwnFile                                 ? QString()
                                     : ownFileChanged                             ? m_strPath
                                     : IsWorkFile() && StoredFaxWrittenElsewhere() ? g_strFaxFile
                                                                                   : QString();
    if (!writtenElsewhere.isEmpty() &&
        EditorMessageBox(nullptr, MB_YESNO | MB_ICONWARNING, ImageString(kChangedOnDiskText).arg(writtenElsewhere),
                         QString::fromUtf8("提示")) != IDYES)
        return false;
    const int savePoint = m_nSavePoint;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(name);
    QApplication::restoreOverrideCursor();
    if (!saved)
        return false;
    if (replace)
        m_fileState = FileState::Of(name);
    // The document's file is now one written whole.
    if (overOwnFile || replace)
        m_nCutPage = -1;
    if (replace) {
        m_strPath = name;
        m_strTitle = DocumentTitle(name);
        // The document is what was written: the page shown, alone.
        if (onePage) {
            m_nPageCount = 1;
            m_nCurrentPage = 0;
        }
        emit PagesChanged();
    } else {
        m_nSavePoint = savePoint;
        UpdateModified();
    }
    return true;
}

QString CToviImageDoc::AskSaveName(const QString& offered) const
{
    QStringList filters;
    const uint32_t type = m_pImage->GetType() == IMAGE_FORMAT_ANY ? IMAGE_FORMAT_BMP : m_pImage->GetType();
    int selected = 0;
    for (const ImageFileType& row : kWritableTypes) {
        if (row.type == type)
            selected = int(filters.size());
        filters.append(QStringLiteral("%1 (%2)").arg(ImageString(row.nameId),
                                                     QString::fromLatin1(row.pattern).replace(';', ' ')));
    }
    // The type is that of the name's extension, so a name typed without one takes the chosen
    // type's: the first extension of its pattern, following the choice.
    const auto extensionOf = [](int row) {
        return QString::fromLatin1(kWritableTypes[row].pattern).section(QLatin1Char(';'), 0, 0).mid(2);
    };
    QFileDialog dialog(CMainFrame::Instance(), QString::fromUtf8("保存图像文件"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[selected]);
    dialog.setDefaultSuffix(extensionOf(selected));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, extensionOf](const QString& filter) {
        dialog.setDefaultSuffix(extensionOf(std::max(0, int(filters.indexOf(filter)))));
    });
    if (!offered.isEmpty())
        dialog.selectFile(offered);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

bool CToviImageDoc::SaveModified(bool closing)
{
    if (!m_bModified)
        return true;
    const int answer = EditorMessageBox(nullptr, MB_YESNOCANCEL | MB_ICONWARNING,
                                        QString::fromUtf8("是否保存对 %1 的更改?").arg(m_strTitle),
                                        QStringLiteral("ToviImage"));
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoSave(m_strPath);
    if (closing && IsWorkFile())
        g_bStorePending = false;
    return true;
}

void CToviImageDoc::OnCloseDocument()
{
    Reset();
}

void CToviImageDoc::SwapLoadedSize()
{
    std::swap(m_nLoadedWidth, m_nLoadedHeight);
}

void CToviImageDoc::RotatePage(bool left)
{
    if (!m_pImage)
        return;
    // An edit like any other: its step holds the whole page as it stood, with its size and turns,
    // so an undo turns it back, and a page turned since it was saved is asked for at the close.
    BeginEdit();
    KeepWholePage();
    if (left)
        m_pImage->RotateLeft();
    else
        m_pImage->RotateRight();
    SwapLoadedSize();
    m_nTurns = (m_nTurns + (left ? 3 : 1)) % 4;
    EndEdit();
}

void CToviImageDoc::MakeWhole(History& history)
{
    if (history.empty() || history.back().image)
        return;
    Snapshot& step = history.back();
    auto whole = std::make_unique<Image>(*m_pImage);
    step.patch.WriteInto(whole->EditPixels(false));
    step.patch.Clear();
    // Held compressed: a colour page is 17 MB, and 256 of them would not fit in memory.
    whole->Compress();
    step.image = std::move(whole);
}

void CToviImageDoc::KeepArea(const QRect& area, bool keepsForm)
{
    if (!keepsForm) {
        KeepWholePage();
        return;
    }
    m_editArea |= area;
    if (m_bRecording && !m_undo.back().image)
        m_undo.back().patch.Keep(m_pImage->GetImage(), area);
}

void CToviImageDoc::KeepWholePage()
{
    m_bEditWhole = true;
    if (m_bRecording)
        MakeWhole(m_undo);
}

void CToviImageDoc::BeginEdit()
{
    if (m_nEditNesting == 0 && m_pImage) {
        m_editArea = QRect();
        m_bEditWhole = false;
        if (int(m_undo.size()) < kUndoLimit) {
            ClearRedo();
            // The step starts empty and saves the pixels as the edit reaches them.
            m_undo.push_back(Snapshot{nullptr, PagePatch(), m_nLoadedWidth, m_nLoadedHeight, m_nTurns});
        } else {
            // At the limit no step is added: the newest one takes the pixels of this edit that it
            // does not hold yet, as they are, which is as they were before it. Its undo so takes
            // the later edits with it, and the page saved is no longer one an undo leads back to.
            ChangedInPlace();
        }
        m_bRecording = !m_undo.empty();
    }
    ++m_nEditNesting;
}

void CToviImageDoc::EndEdit()
{
    if (--m_nEditNesting == 0) {
        m_bRecording = false;
        UpdateModified();
        // An edit that changed nothing repaints all, as an edit of the whole page does.
        emit Updated(m_bEditWhole ? QRect() : m_editArea);
    }
}

bool CToviImageDoc::SwapSnapshot(History& from, History& to, unsigned messageId)
{
    Snapshot step = std::move(from.back());
    from.pop_back();
    m_nEditNesting = 0;
    m_bRecording = false;
    // Unpacked or exchanged first, so a step that cannot be applied leaves the page as it is.
    const bool applies = step.image ? step.image->Decompress() : step.patch.Exchange(m_pImage->EditPixels(false));
    if (!applies) {
        // The step is gone either way; kept, the next undo or redo would stop at it again.
        EditorMessageBox(nullptr, MB_ICONWARNING, ImageString(messageId), QStringLiteral("ToviImage"));
        return false;
    }
    if (step.image) {
        to.push_back(Snapshot{std::move(m_pImage), PagePatch(), m_nLoadedWidth, m_nLoadedHeight, m_nTurns});
        m_pImage = std::move(step.image);
        to.back().image->Compress();
    } else {
        // The patch now holds what the step had drawn: the step of the other list.
        to.push_back(Snapshot{nullptr, std::move(step.patch), m_nLoadedWidth, m_nLoadedHeight, m_nTurns});
    }
    m_nLoadedWidth = step.loadedWidth;
    m_nLoadedHeight = step.loadedHeight;
    m_nTurns = step.turns;
    return true;
}

void CToviImageDoc::Undo()
{
    if (m_undo.empty())
        return;
    // A step that cannot be unpacked is dropped from below the page.
    if (!SwapSnapshot(m_undo, m_redo, kUndoFailedText))
        ForgetStep(UndoCount());
    UpdateModified();
}

void CToviImageDoc::Redo()
{
    if (m_redo.empty())
        return;
    // ... or from above it.
    if (!SwapSnapshot(m_redo, m_undo, kRedoFailedText))
        ForgetStep(UndoCount() + 1);
    UpdateModified();
}

void CToviImageDoc::ClearUndo()
{
    m_bRecording = false;
    const int depth = UndoCount();
    while (!m_undo.empty())
        m_undo.pop_back();
    m_nSavePoint = m_nSavePoint >= depth ? m_nSavePoint - depth : kNoSavePoint;
}

void CToviImageDoc::ClearRedo()
{
    while (!m_redo.empty())
        m_redo.pop_back();
    if (m_nSavePoint > UndoCount())
        m_nSavePoint = kNoSavePoint;
}

bool CToviImageDoc::GoToPage(int index)
{
    if (!m_pImage || index < 0 || index >= m_nPageCount || !QFileInfo::exists(m_strPath))
        return false;
    // Changes of the page left would be lost, and undo would carry them into the next page.
    if (!SaveModified())
        return false;
    ClearUndo();
    ClearRedo();
    m_nEditNesting = 0;
    auto image = std::make_unique<Image>();
    image->SetFrame(index);
    if (!image->Load(m_strPath, TypeFromExtension(m_strPath))) {
        EditorMessageBox(nullptr, MB_ICONWARNING, OpenFailedText(m_strPath), QString::fromUtf8("提示"));
        return false;
    }
    m_pImage = std::move(image);
    m_nCurrentPage = index;
    TakeLoadedPage();
    SetModifiedFlag(false);
    emit Updated();
    return true;
}

void CToviImageDoc::OnPagePrev()
{
    if (CanPagePrev())
        GoToPage(m_nCurrentPage - 1);
    emit PagesChanged();
}

void CToviImageDoc::OnPageNext()
{
    if (CanPageNext())
        GoToPage(m_nCurrentPage + 1);
    emit PagesChanged();
}

void CToviImageDoc::OnPageSelect()
{
    CMainFrame* frame = CMainFrame::Instance();
    if (frame && frame->GetSelectedPage() >= 0)
        GoToPage(frame->GetSelectedPage());
    emit PagesChanged();
}

bool CToviImageDoc::GetSelectionRect(int32_t id, QRect& rect) const
{
    const Selection* selection = m_pImage ? m_pImage->FindSelection(id) : nullptr;
    if (!selection)
        return false;
    rect = selection->Region().boundingRect();
    return true;
}

bool CToviImageDoc::CopySelection(int32_t id)
{
    const Selection* selection = m_pImage ? m_pImage->FindSelection(id) : nullptr;
    if (!selection || !QApplication::clipboard())
        return false;
    QApplication::clipboard()->setImage(selection->MakeBitmap());
    return true;
}

bool CToviImageDoc::CutSelection(int32_t id)
{
    BeginEdit();
    KeepWholePage();
    const bool cut = CopySelection(id) && m_pImage->DeleteSelection(id);
    EndEdit();
    return cut;
}

Selection* CToviImageDoc::PasteSelection(int32_t id)
{
    if (!m_pImage || !QApplication::clipboard())
        return nullptr;
    const QImage picture = QApplication::clipboard()->image();
    if (picture.isNull())
        return nullptr;
    BeginEdit();
    KeepWholePage();
    m_pImage->AddDibSelection(id, picture);
    EndEdit();
    return m_pImage->FindSelection(id);
}

bool CToviImageDoc::MoveSelection(int32_t id, QPoint topLeft)
{
    Selection* selection = m_pImage ? m_pImage->FindSelection(id) : nullptr;
    if (!selection)
        return false;
    selection->SetOffset(topLeft.x(), topLeft.y());
    ChangedInPlace();
    UpdateModified();
    emit Updated();
    return true;
}

bool CToviImageDoc::DropSelection(int32_t id)
{
    if (!m_pImage)
        return false;
    BeginEdit();
    KeepWholePage();
    const bool dropped = m_pImage->MergeSelection(id);
    EndEdit();
    return dropped;
}

Selection* CToviImageDoc::LiftSelectionArea(int32_t id, const std::vector<QPoint>& points, int shape)
{
    if (!m_pImage)
        return nullptr;
    BeginEdit();
    KeepWholePage();
    Selection* selection = nullptr;
    if (m_pImage->MakeSelection(points, id, shape)) {
        selection = m_pImage->FindSelection(id);
        const QRegion& region = selection->Region();
        const QRect box = region.boundingRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (region.contains(QPoint(x, y)))
                    m_pImage->SetPixelColor(x, int(m_pImage->GetHeight()) - y - 1, 0xFFFFFF);
    }
    EndEdit();
    return selection;
}
