#include "CFaxNewFiles.h"

#include "AppMessageBox.h"
#include "CFaxPageTool.h"
#include "CFaxPreviewFrame.h"
#include "CServer.h"
#include "CTiffPageDib.h"
#include "CToolBarList.h"
#include "CWindowLoops.h"
#include "FaxMail.h"
#include "KeepClearOfBoxes.h"
#include "ShellCipher.h"
#include "ShellFiles.h"
#include "SkinBitmap.h"
#include "UiString.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>
#include <vector>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_NO_SOURCE = 1883;
constexpr unsigned int IDS_CONVERT_ALL = 1884;
constexpr unsigned int IDS_AUDIO_MERGE = 1900;
constexpr unsigned int IDS_SOURCE_CAPTION = 1925;
constexpr unsigned int IDS_FAX_CAPTION = 1941;
constexpr unsigned int IDS_MERGE_FAILED = 40300;
constexpr unsigned int IDS_CONVERTING = 40323;
constexpr unsigned int IDS_CONVERTING_FILE = 40324;
constexpr unsigned int IDS_STOPPING = 40325;
constexpr unsigned int IDS_FILE_MISSING = 40640;
constexpr unsigned int IDS_NOT_CONVERTED = 40641;
constexpr unsigned int IDS_NO_PAGES_MADE = 40644;
constexpr int kMergeBitmap = 144;

CFaxNewFiles::DocConverter& Converter()
{
    static CFaxNewFiles::DocConverter converter;
    return converter;
}

// Runs one conversion on a worker thread while the windows go on working and the clock ticks;
// its result, false when it was stopped; the converter's reason when it failed.
bool ConvertAside(const CFaxNewFiles::DocConverter& convert, const QString& source, const QString& target,
                  CWindowLoops::Guard& loop, unsigned int& reasonId)
{
    std::atomic<bool> ok{false};
    QEventLoop events;
    // The worker is waited for before the reason is read.
    std::unique_ptr<QThread> worker(
        QThread::create([&] { ok = convert(source, target, loop.StopFlag(), reasonId); }));
    QObject::connect(worker.get(), &QThread::finished, &events, &QEventLoop::quit);
    worker->start();
    events.exec();
    // The loop ends before the conversion only when the program ends (which ends every event
    // loop): the document under way is abandoned rather than waited for.
    if (!worker->isFinished())
        loop.Stop();
    worker->wait();
    return ok && !loop.Stopped();
}

// Keeps the window's own parts from input while it converts; the window itself stays free, so
// that it can still be closed (which stops the conversion), and so do its dialogs.
class WindowPartsOff {
public:
    explicit WindowPartsOff(QWidget* window)
        : m_pWindow(window)
    {
        for (QWidget* part : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!part->isWindow() && part->isEnabled()) {
                part->setEnabled(false);
                m_parts.emplace_back(part);
            }
        window->setCursor(Qt::WaitCursor);
    }
    ~WindowPartsOff()
    {
        for (const QPointer<QWidget>& part : m_parts)
            if (part)
                part->setEnabled(true);
        m_pWindow->unsetCursor();
    }
    WindowPartsOff(const WindowPartsOff&) = delete;
    WindowPartsOff& operator=(const WindowPartsOff&) = delete;

private:
    QWidget* m_pWindow;
    std::vector<QPointer<QWidget>> m_parts;
};

} // namespace

void CFaxNewFiles::SetDocConverter(DocConverter converter)
{
    Converter() = std::move(converter);
}

CFaxNewFiles::CFaxNewFiles(QWidget* owner, CToolBarList* sources, CToolBarList* faxes,
                           std::function<CFaxPreviewFrame*()> preview)
    : m_pOwner(owner)
    , m_wndSourceList(sources)
    , m_wndFaxList(faxes)
    , m_preview(std::move(preview))
{
    m_wndSourceList->m_bNotifySelection = false;
    m_wndFaxList->m_bNotifySelection = true;
}

CFaxNewFiles::~CFaxNewFiles()
{
    if (!m_strWorkFile.isEmpty())
        QFile::remove(m_strWorkFile);
    for (const QString& file : m_arrPlainFiles)
        QFile::remove(file);
}

void CFaxNewFiles::InitLists(int nMergeID)
{
    m_wndSourceList->SetStandardButtons(CToolBarList::BTN_NEW | CToolBarList::BTN_DELETE | CToolBarList::BTN_UP
                                        | CToolBarList::BTN_DOWN);
    m_wndSourceList->EnableBrowseButton(true);
    m_wndSourceList->SetCaption(LoadUiString(IDS_SOURCE_CAPTION));
    m_wndFaxList->SetStandardButtons(CToolBarList::BTN_DELETE | CToolBarList::BTN_UP | CToolBarList::BTN_DOWN);
    m_wndFaxList->AddButton(LoadSkinBitmap(kMergeBitmap), QStringLiteral("合并传真文件"), nMergeID);
    m_wndFaxList->EnableBrowseButton(false);
    m_wndFaxList->SetCaption(LoadUiString(IDS_FAX_CAPTION));
}

bool CFaxNewFiles::Convert()
{
    // The window is not freed under its questions or its conversion; closed meanwhile, nothing
    // more is done for it.
    CWindowLoops::Guard loop(m_pOwner);
    const int nCount = m_wndSourceList->GetCount();
    if (nCount == 0) {
        AppMessageBox(m_pOwner, IDS_NO_SOURCE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    QStringList sources;
    if (nCount == 1) {
        sources << m_wndSourceList->GetItemText(0);
    } else {
        const int answer = AppMessageBox(m_pOwner, IDS_CONVERT_ALL, IDS_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL || loop.Closed())
            return false;
        if (answer == IDYES) {
            for (int i = 0; i < nCount; ++i)
                sources << m_wndSourceList->GetItemText(i);
        } else if (m_wndSourceList->GetSelItem() >= 0) {
            sources << m_wndSourceList->GetItemText(m_wndSourceList->GetSelItem());
        }
    }
    return ConvertChosen(sources, loop);
}

bool CFaxNewFiles::ConvertChosen(const QStringList& sources, CWindowLoops::Guard& loop, bool bTellFailures)
{
    const QString picDir = GetFaxPicDir();
    if (!picDir.isEmpty())
        QDir().mkpath(picDir);
    int nLast = -1;
    QStringList failures;
    // Without the page folder there is nowhere to put pages: nothing converts.
    if (!sources.isEmpty() && !picDir.isEmpty() && Converter())
        nLast = ConvertSources(sources, picDir, loop, failures);
    if (loop.Closed())
        return false;
    // The last fax made is the one shown.
    if (nLast >= 0)
        ShowEntry(nLast);
    if (bTellFailures && !failures.isEmpty())
        AppMessageBox(m_pOwner, failures.join(QLatin1Char('\n')), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    return true;
}

int CFaxNewFiles::ConvertSources(const QStringList& sources, const QString& picDir, CWindowLoops::Guard& loop,
                                 QStringList& failures)
{
    // An office document takes many seconds: a progress window over the compose window says
    // which one. Only this window waits for it; the program's other windows go on working.
    QWidget* window = m_pOwner->window();
    const WindowPartsOff off(window);
    // The progress of a conversion started while another box stands (a conversion handed over
    // while one runs, a message) is shown beside it.
    ClearOfBoxes<QProgressDialog> progress(window);
    progress.setWindowModality(Qt::NonModal);
    progress.setWindowTitle(LoadUiString(IDS_CONVERTING));
    progress.setRange(0, int(sources.size()));
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Cancel, like closing the window, stops the document under way too; until it has stopped,
    // the progress window says so.
    QObject::disconnect(&progress, SIGNAL(canceled()), &progress, SLOT(cancel()));
    QObject::connect(&progress, &QProgressDialog::canceled, loop.Loops(), &CWindowLoops::Stop);
    QObject::connect(loop.Loops(), &CWindowLoops::Stopping, &progress, [&progress] {
        progress.setLabelText(LoadUiString(IDS_STOPPING));
        if (auto* cancel = progress.findChild<QPushButton*>())
            cancel->setEnabled(false);
    });
    int nLast = -1;
    for (qsizetype i = 0; i < sources.size() && !loop.Stopped(); ++i) {
        progress.setLabelText(
            LoadUiString(IDS_CONVERTING_FILE).arg(i + 1).arg(sources.size()).arg(GetFileName(sources[i])));
        progress.setValue(int(i));
        progress.show();
        // The name is taken before the converter writes it, so no other file is ever replaced.
        const QString target = CreateTimeStampFileIn(picDir, QStringLiteral(".tif"));
        // A document that does not convert gives no entry; the entry is known by its document's
        // name, and its tooltip names the document itself, not the working file.
        unsigned int reasonId = 0;
        if (!target.isEmpty() && ConvertAside(Converter(), sources[i], target, loop, reasonId)) {
            nLast = m_wndFaxList->AddItem(target, GetFileName(sources[i]), QFileInfo(sources[i]).absoluteFilePath());
            continue;
        }
        if (!target.isEmpty())
            QFile::remove(target);
        // A converter that gives no reason (or no working file to write) made no fax page.
        if (!loop.Stopped())
            failures << LoadUiString(IDS_NOT_CONVERTED).arg(sources[i], LoadUiString(reasonId ? reasonId : IDS_NO_PAGES_MADE));
    }
    return nLast;
}

QString CFaxNewFiles::MergeFiles(const QStringList& files) const
{
    QString sendDir = GetSendFilePath(CServer::GetUserInfo(), true);
    if (sendDir.isEmpty())
        return QString();
    CreateDirs(sendDir);
    // All pages are joined in one pass into a private working file (rewriting the growing result
    // once per file would write the first pages again and again); one file is copied as it is.
    QString joined = files.first();
    QString temp;
    if (files.size() > 1) {
        temp = CreateTimeStampFile(QStringLiteral(".tif"));
        if (temp.isEmpty() || !CFaxPageTool().JoinTiffs(temp, files)) {
            if (!temp.isEmpty())
                QFile::remove(temp);
            return QString();
        }
        joined = temp;
    }
    // The name is taken first, so that no other file of the folder is ever replaced; the result
    // is written beside it and renamed there.
    QString target = CreateTimeStampFileIn(sendDir, QStringLiteral(".tif"));
    if (!target.isEmpty() && !ReplaceFileData(target, joined)) {
        QFile::remove(target);
        target.clear();
    }
    if (!temp.isEmpty())
        QFile::remove(temp);
    return target;
}

bool CFaxNewFiles::Merge()
{
    const int nCount = m_wndFaxList->GetCount();
    if (nCount == 0)
        return false;
    QStringList files;
    for (int i = 0; i < nCount; ++i)
        files << m_wndFaxList->GetItemText(i);
    for (const QString& file : files)
        if (IsWaveAudioFile(file)) {
            AppMessageBox(m_pOwner, IDS_AUDIO_MERGE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
            return false;
        }
    const QString merged = MergeFiles(files);
    if (merged.isEmpty()) {
        // The list stays as it was, so that no page is lost.
        AppMessageBox(m_pOwner, IDS_MERGE_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    m_arrPlainFiles << merged;
    // The entries go without showing each other on their way out; the merged fax is shown.
    const bool bNotify = m_wndFaxList->m_bNotifySelection;
    m_wndFaxList->m_bNotifySelection = false;
    for (int i = nCount - 1; i >= 0; --i)
        m_wndFaxList->RemoveItem(i);
    m_wndFaxList->m_bNotifySelection = bNotify;
    ShowEntry(m_wndFaxList->AddItem(merged));
    return true;
}

bool CFaxNewFiles::ShowCurrent()
{
    CFaxPreviewFrame* preview = m_preview();
    if (!preview)
        return false;
    const int nSel = m_wndFaxList->GetSelItem();
    const QString path = nSel >= 0 ? m_wndFaxList->GetItemText(nSel) : QString();
    // Without a current entry, or with one whose file is gone or refused, the preview shows
    // nothing rather than the pages of another entry.
    if (!path.isEmpty() && IsPathExist(path) && preview->OpenFax(path, 0, true))
        return true;
    preview->CloseFax();
    return false;
}

void CFaxNewFiles::ShowEntry(int nIndex)
{
    // Making an entry current shows it; an entry that already was current is shown again, its
    // file may have changed under it.
    const bool bNotify = m_wndFaxList->m_bNotifySelection;
    m_wndFaxList->m_bNotifySelection = false;
    m_wndFaxList->SelectItem(nIndex);
    m_wndFaxList->m_bNotifySelection = bNotify;
    ShowCurrent();
}

bool CFaxNewFiles::AddFile(const QString& path)
{
    // A document's bytes sent as a fax would reach the number as a fax of no page.
    if (QFileInfo(path).isFile() && !IsWaveAudioFile(path) && CTiffPageDib().ReadPages(path) <= 0) {
        m_wndSourceList->SelectItem(m_wndSourceList->AddItem(path));
        // Not inside the hand-over, which another window is waiting on. Nothing else shows a
        // handed-over document that did not convert: the user is told why.
        QMetaObject::invokeMethod(
            m_pOwner,
            [this, path] {
                CWindowLoops::Guard loop(m_pOwner);
                ConvertChosen({path}, loop, true);
            },
            Qt::QueuedConnection);
        return true;
    }
    // A name from a command line or another program that names no file (nothing, or a folder)
    // gives nothing to send: it is told once the hand-over has returned, and no entry of the fax
    // list stands for it.
    if (!QFileInfo(path).isFile()) {
        QMetaObject::invokeMethod(
            m_pOwner,
            [this, path] { AppMessageBox(m_pOwner, LoadUiString(IDS_FILE_MISSING).arg(path), LoadUiString(IDS_CAPTION),
                                         MB_OK | MB_ICONWARNING); },
            Qt::QueuedConnection);
        return false;
    }
    // A copy handed over from the private temporary folder (a batch's order) was made for this
    // window alone: it goes with the window, sent or not.
    const QString privateDir = GetPrivateTempDir();
    if (!privateDir.isEmpty() && QFileInfo(path).absolutePath() == QDir(privateDir).absolutePath())
        m_arrPlainFiles << path;
    // The fax handed over (printed to the virtual printer) is shown at once.
    ShowEntry(m_wndFaxList->AddItem(path));
    return true;
}

bool CFaxNewFiles::AddStoredFile(const QString& storePath)
{
    // The working copy is the plain fax of this window; it goes with the window.
    const QString workFile = DecipherStoredFile(storePath, QString());
    if (workFile.isEmpty())
        return false;
    if (!m_strWorkFile.isEmpty())
        QFile::remove(m_strWorkFile);
    m_strWorkFile = workFile;
    ShowEntry(m_wndFaxList->AddItem(m_strWorkFile));
    return true;
}

int CFaxNewFiles::FilePages() const
{
    // The pages of the one file that is stored and sent, whatever the preview shows; a sound or
    // a file that is no fax has none.
    return m_wndFaxList->GetCount() == 1 ? CTiffPageDib().ReadPages(m_wndFaxList->GetItemText(0)) : 0;
}

QString CFaxNewFiles::FirstFile() const
{
    return m_wndFaxList->GetCount() > 0 ? m_wndFaxList->GetItemText(0) : QString();
}

int CFaxNewFiles::FileCount() const
{
    return m_wndFaxList->GetCount();
}
