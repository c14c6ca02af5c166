#include "CUpdaterDlg.h"

#include "CHttpGet.h"
#include "CUpdateJournal.h"
#include "CommonPaths.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "UpdaterStringTable.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>

#include <zlib.h>

namespace {

constexpr int kBlock = 16384;
constexpr unsigned int kFetchFailed = 102;
constexpr unsigned int kCountFormat = 103;
constexpr unsigned int kDone = 104;
constexpr unsigned int kDownloadFailed = 105;
constexpr unsigned int kUpToDate = 106;
constexpr unsigned int kListNotSigned = 107;
constexpr unsigned int kFolderReadOnly = 108;
constexpr unsigned int kNoPublisherKey = 109;
constexpr unsigned int kCancel = 110;
constexpr unsigned int kContentMismatch = 111;
constexpr unsigned int kNamesRefused = 112;
constexpr unsigned int kIncomplete = 113;
constexpr unsigned int kNotReplaced = 114;
constexpr unsigned int kTooLarge = 115;
constexpr unsigned int kTitle = 116;
constexpr unsigned int kOverallLabel = 117;
constexpr unsigned int kFileLabel = 118;
constexpr unsigned int kDoneCaption = 119;
constexpr unsigned int kEarlierNotRestored = 120;
constexpr unsigned int kThroughLink = 121;

QString Text(unsigned int id)
{
    return UpdaterStringTable().text(id);
}

QString SignaturePath()
{
    return CUpdateList::ListFilePath() + QStringLiteral(".sig");
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a name of the list leads through a link of the program folder (a folder or the file
// itself): what is written there lands wherever the link points.
bool PassesLink(const QString& programDir, const QString& name)
{
    QString path = programDir;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

} // namespace

CUpdaterDlg::CUpdaterDlg(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_strProgramDir(programDir), m_list(programDir)
{
    setWindowTitle(Text(kTitle));
    auto* layout = new QGridLayout(this);
    m_pOverall = new QProgressBar(this);
    m_pFile = new QProgressBar(this);
    m_pCount = new QLabel(this);
    for (QProgressBar* bar : {m_pOverall, m_pFile}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setMinimumWidth(300);
    }
    layout->addWidget(new QLabel(Text(kOverallLabel), this), 0, 0);
    layout->addWidget(m_pOverall, 0, 1);
    layout->addWidget(new QLabel(Text(kFileLabel), this), 1, 0);
    layout->addWidget(m_pFile, 1, 1);
    layout->addWidget(m_pCount, 2, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(kCancel));
    connect(buttons, &QDialogButtonBox::rejected, this, &CUpdaterDlg::reject);
    layout->addWidget(buttons, 3, 0, 1, 2);
    SetServerUrl(CUpdateList::ServerUrl());
}

CUpdaterDlg::~CUpdaterDlg()
{
    m_bAbort = true;
    while (!m_bWorkerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 4);
        QThread::msleep(4);
    }
    if (m_worker.joinable())
        m_worker.join();
}

void CUpdaterDlg::SetServerUrl(const QString& serverUrl)
{
    m_list.SetServerUrl(serverUrl);
}

int CUpdaterDlg::OverallProgress() const
{
    return m_pOverall->value();
}

int CUpdaterDlg::FileProgress() const
{
    return m_pFile->value();
}

QString CUpdaterDlg::CountText() const
{
    return m_pCount->text();
}

void CUpdaterDlg::ShowMessage(const QString& text, const QString& caption, int icon)
{
    QMessageBox box(QMessageBox::Icon(icon), caption, text, QMessageBox::Ok, this);
    box.exec();
}

void CUpdaterDlg::SetCountText(const QString& text)
{
    m_pCount->setText(text);
}

void CUpdaterDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bStarted)
        return;
    m_bStarted = true;
    QMetaObject::invokeMethod(this, [this] { OnInitDialog(); }, Qt::QueuedConnection);
}

bool CUpdaterDlg::FetchUpdateList(unsigned int& message)
{
    message = kFetchFailed;
    const QByteArray key = UpdateSignature::ReadPublicKey(UpdateSettings::PublicKeyPath(m_strProgramDir));
    if (key.isEmpty()) {
        message = kNoPublisherKey;
        return false;
    }
    QDir().mkpath(GetDataDir());
    // The list and its signature are fetched while the window goes on being served.
    std::atomic<bool> fetched{false};
    bool listFetched = false;
    bool signatureFetched = false;
    QFile::remove(SignaturePath()); // a signature of an earlier list proves nothing about this one
    std::thread fetch([&] {
        // The list is a few lines a file; its signature is one trailer.
        CHttpGet get(m_bAbort);
        CHttpGet::Progress progress;
        listFetched = get.Download(progress, m_list.GetListUrl(), CUpdateList::ListFilePath(), CUpdateList::LIST_LIMIT)
                      == CHttpGet::Result::Done;
        signatureFetched = listFetched
            && get.Download(progress, m_list.GetListUrl() + QStringLiteral(".sig"), SignaturePath(), UpdateSignature::kTrailerSize)
                   == CHttpGet::Result::Done;
        fetched = true;
    });
    while (!fetched) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    fetch.join();
    if (!listFetched)
        return false;
    message = kListNotSigned;
    if (!signatureFetched
        || UpdateSignature::VerifyDetached(ReadAll(CUpdateList::ListFilePath()), ReadAll(SignaturePath()), key) != UpdateSignature::Result::Valid)
        return false;
    message = kFetchFailed;
    if (!m_list.ReadList(CUpdateList::ListFilePath()))
        return false;
    message = 0;
    return true;
}

void CUpdaterDlg::OnInitDialog()
{
    // An update that was stopped half way is put back before anything is compared. What could not
    // be put back stays with its journal for the next start, which would put it back over anything
    // written now: nothing is updated until the user has restored it.
    const CUpdateJournal::Outcome recovered = CUpdateJournal::RecoverProgramDir(m_strProgramDir);
    if (!recovered.ok) {
        ShowMessage(Text(kEarlierNotRestored).arg(recovered.notRestored.join(QStringLiteral("、")), recovered.originals), windowTitle(),
                    QMessageBox::Warning);
        StopAndClose();
        return;
    }
    if (!UpdateSettings::IsFolderWritable(m_strProgramDir)) {
        ShowMessage(Text(kFolderReadOnly), windowTitle(), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    m_bAbort = false;
    unsigned int message = 0;
    if (!FetchUpdateList(message)) {
        ShowMessage(Text(message), windowTitle(), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    if (!m_list.RefusedNames().isEmpty())
        ShowMessage(Text(kNamesRefused).replace(QLatin1String("%s"), m_list.RefusedNames().join(QStringLiteral("、"))), windowTitle(),
                    QMessageBox::Warning);
    if (m_list.isEmpty()) {
        // Up to date only when nothing was left out.
        if (m_list.RefusedNames().isEmpty())
            ShowMessage(Text(kUpToDate), windowTitle(), QMessageBox::Information);
        StopAndClose();
        return;
    }
    StartWorker();
}

void CUpdaterDlg::accept()
{
    if (!m_worker.joinable() && !m_list.isEmpty())
        StartWorker();
}

void CUpdaterDlg::reject()
{
    StopAndClose();
}

void CUpdaterDlg::StartWorker()
{
    m_pOverall->setRange(0, 100);
    m_pFile->setRange(0, 100);
    m_bAbort = false;
    m_bWorkerDone = false;
    m_worker = std::thread([this] { UpdateWorkerThread(); });
}

void CUpdaterDlg::Message(unsigned int id, const QString& argument, int icon)
{
    QString text = Text(id);
    text.replace(QLatin1String("%s"), argument);
    QMetaObject::invokeMethod(this, [=] { ShowMessage(text, id == kDone ? Text(kDoneCaption) : windowTitle(), icon); },
                              Qt::BlockingQueuedConnection);
}

bool CUpdaterDlg::DownloadUpdateFile(const QString& newName)
{
    CHttpGet get(m_bAbort);
    CHttpGet::Progress progress;
    const qint64 total = m_list.GetTotal();
    const qint64 before = m_nDone;
    // A zlib stream of the listed content is at most zlib's bound of its size.
    const qint64 size = m_list.FileSize(newName);
    const qint64 limit = size >= 0 ? qint64(compressBound(uLong(size))) : -1;
    const auto showProgress = [&](const CHttpGet::Progress& now) {
        const int overall = total ? int(quint64(before + now.bytesRead) * 100 / quint64(total)) : -1;
        const int file = now.contentLength ? int(quint64(now.bytesRead) * 100 / quint64(now.contentLength)) : -1;
        QMetaObject::invokeMethod(this, [=] {
            if (overall >= 0)
                m_pOverall->setValue(qMin(overall, 100));
            if (file >= 0)
                m_pFile->setValue(qMin(file, 100));
        }, Qt::QueuedConnection);
    };
    const CHttpGet::Result result =
        get.Download(progress, m_list.GetFileBaseUrl() + QLatin1Char('/') + newName, GetDataDir() + newName, limit, showProgress);
    if (result != CHttpGet::Result::Done) {
        if (!m_bAbort)
            Message(result == CHttpGet::Result::TooLarge ? kTooLarge : kDownloadFailed, newName, QMessageBox::Warning);
        return false;
    }
    // The listed size, so that the overall bar ends full: a compressed download is smaller.
    m_nDone += size;
    if (total) {
        const int overall = int(qMin<quint64>(quint64(m_nDone) * 100 / quint64(total), 100));
        QMetaObject::invokeMethod(this, [=] { m_pOverall->setValue(overall); }, Qt::QueuedConnection);
    }
    return true;
}

unsigned int CUpdaterDlg::ApplyUpdateFile(const QString& download, const QString& original, const QString& hashValue, qint64 size)
{
    if (PassesLink(m_strProgramDir, original))
        return kThroughLink;
    const QString target = QDir(m_strProgramDir).filePath(original);
    QFile in(download);
    if (!in.open(QIODevice::ReadOnly))
        return kNotReplaced;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile gives the new file the permissions of the one it replaces (a program stays one).
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return kNotReplaced;
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return kNotReplaced;
    std::vector<unsigned char> input(kBlock), output(kBlock);
    int result = Z_OK;
    bool ok = true;
    qint64 written = 0;
    while (ok && result != Z_STREAM_END) {
        const qint64 read = in.read(reinterpret_cast<char*>(input.data()), kBlock);
        if (read <= 0) {
            ok = false; // the stream ends before its end
            break;
        }
        stream.next_in = input.data();
        stream.avail_in = uInt(read);
        do {
            stream.next_out = output.data();
            stream.avail_out = uInt(output.size());
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 produced = qint64(output.size() - stream.avail_out);
            // Never more than the list says the content is.
            written += produced;
            if (written > size) {
                ok = false;
                break;
            }
            sha1.addData(QByteArrayView(reinterpret_cast<const char*>(output.data()), produced));
            if (out.write(reinterpret_cast<const char*>(output.data()), produced) != produced)
                ok = false;
        } while (ok && stream.avail_out == 0 && result != Z_STREAM_END);
    }
    inflateEnd(&stream);
    // The comparison is exact: an upper-case HashValue never matches.
    if (!ok || QString::fromLatin1(sha1.result().toHex()) != hashValue) {
        out.cancelWriting();
        return kContentMismatch;
    }
    return out.commit() ? 0 : kNotReplaced;
}

void CUpdaterDlg::UpdateWorkerThread()
{
    const QStringList names = m_list.keys();
    QStringList downloaded;
    // Entries left out for their names were named before the downloads began.
    qsizetype notUpdated = m_list.RefusedNames().size();
    int count = 0;
    for (const QString& newName : names) {
        if (m_bAbort)
            break;
        count++;
        const QString text = Text(kCountFormat).replace(QLatin1String("%d/%d"), QStringLiteral("%1/%2").arg(count).arg(names.size()));
        QMetaObject::invokeMethod(this, [=] { SetCountText(text); }, Qt::BlockingQueuedConnection);
        if (DownloadUpdateFile(newName))
            downloaded << newName;
        else
            notUpdated++;
    }
    for (const QString& newName : downloaded) {
        if (m_bAbort)
            break;
        const QString original = m_list.value(newName);
        const unsigned int problem = ApplyUpdateFile(GetDataDir() + newName, original, m_list.HashValue(newName), m_list.FileSize(newName));
        if (problem) {
            notUpdated++;
            Message(problem, original, QMessageBox::Warning);
        }
    }
    if (!m_bAbort) {
        if (notUpdated == 0)
            Message(kDone, QString(), QMessageBox::Information);
        else
            Message(kIncomplete, QString::number(notUpdated), QMessageBox::Warning);
    }
    for (const QString& newName : downloaded)
        QFile::remove(GetDataDir() + newName);
    m_bWorkerDone = true;
    QMetaObject::invokeMethod(this, [this] { StopAndClose(); }, Qt::QueuedConnection);
}

void CUpdaterDlg::StopAndClose()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_bAbort = true;
    // Messages go on being served: the worker may be waiting for a message box or a text.
    while (!m_bWorkerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 4);
        QThread::msleep(4);
    }
    if (m_worker.joinable())
        m_worker.join();
    done(QDialog::Rejected);
}
