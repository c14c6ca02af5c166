#include "CUpdaterDlg.h"

#include "CHttpGet.h"
#include "CUpdateJournal.h"
#include "CheckedSaveFile.h"
#include "WriteAllBytes.h"
#include "CommonPaths.h"
#include "UpdatePackages.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "UpdaterStringTable.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>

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
constexpr unsigned int kListTooLarge = 122;
constexpr unsigned int kNothingChanged = 123;
constexpr unsigned int kNotRestored = 124;
constexpr unsigned int kReason = 130;
constexpr unsigned int kListNotWritten = 131;
constexpr unsigned int kWaitingForFolder = 140;
constexpr unsigned int kPublisherKeyUnreadable = 160; // %s: the system's reason
constexpr unsigned int kPublisherKeyOpen = 161;       // its group or every account may change it
constexpr unsigned int kPublisherKeyNotAKey = 162;

QString Text(unsigned int id)
{
    return UpdaterStringTable().text(id);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether content is a program: an ELF file or a script with its interpreter line.
bool IsProgram(const QByteArray& head)
{
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

// Gives a file execution wherever it can be read.
bool MakeExecutable(const QString& path)
{
    const QFileDevice::Permissions mode = QFile::permissions(path);
    QFileDevice::Permissions run = mode;
    if (mode & QFileDevice::ReadOwner)
        run |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & QFileDevice::ReadGroup)
        run |= QFileDevice::ExeGroup;
    if (mode & QFileDevice::ReadOther)
        run |= QFileDevice::ExeOther;
    return QFile::setPermissions(path, run);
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
    m_pHoldTimer = new QTimer(this);
    m_pHoldTimer->setInterval(20);
    connect(m_pHoldTimer, &QTimer::timeout, this, &CUpdaterDlg::HoldProgramDir);
    connect(this, &CUpdaterDlg::ListFetched, this, &CUpdaterDlg::OnListFetched, Qt::QueuedConnection);
    connect(this, &CUpdaterDlg::UpdaterDone, this, &CUpdaterDlg::OnUpdaterDone, Qt::QueuedConnection);
    layout->addWidget(buttons, 3, 0, 1, 2);
    SetServerUrl(CUpdateList::ServerUrl());
}

CUpdaterDlg::~CUpdaterDlg()
{
    StopWorker();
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

void CUpdaterDlg::OnInitDialog()
{
    if (m_bClosing)
        return;
    // A package that a killed Freshen left in the data folder goes.
    UpdatePackages::RemoveLeftPackages();
    m_bAbort = false;
    HoldProgramDir();
}

void CUpdaterDlg::HoldProgramDir()
{
    if (m_bClosing)
        return;
    // Another update of the folder (Freshen, another Updater) is waited for; from now on none
    // runs until this window ends. While one holds the folder the window says so, not to stand
    // there empty as if it had hung.
    auto journal = std::make_unique<CUpdateJournal>(m_strProgramDir, false);
    if (!journal->IsLocked() && QFileInfo(m_strProgramDir).isDir()) {
        if (!m_pHoldTimer->isActive()) {
            SetCountText(Text(kWaitingForFolder));
            m_pHoldTimer->start();
        }
        return;
    }
    if (m_pHoldTimer->isActive()) {
        m_pHoldTimer->stop();
        SetCountText(QString());
    }
    m_journal = std::move(journal);
    OnProgramDirHeld();
}

void CUpdaterDlg::OnProgramDirHeld()
{
    // An update that was stopped half way is put back, once, before anything is compared. What
    // could not be put back stays with its journal for the next start, which would put it back
    // over anything written now: nothing is updated until the user has restored it.
    const CUpdateJournal::Outcome recovered = m_journal->Recover();
    if (!recovered.ok) {
        Say(CUpdateJournal::NotRestoredText(Text(kEarlierNotRestored), recovered), QMessageBox::Warning);
        StopAndClose();
        return;
    }
    if (!UpdateSettings::IsFolderWritable(m_strProgramDir)) {
        Say(Text(kFolderReadOnly), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    m_strWorkDir = m_journal->MakeWorkDir();
    if (m_strWorkDir.isEmpty()) {
        // A folder that takes a file but not a folder: full.
        Say(WithReason(Text(kFolderReadOnly), QString::fromLocal8Bit(std::strerror(errno))), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    FetchUpdateList();
}

void CUpdaterDlg::FetchUpdateList()
{
    UpdateSignature::KeyFile keyFile;
    QString reason;
    m_publisherKey = UpdateSignature::ReadPublicKey(UpdateSettings::PublicKeyPath(m_strProgramDir), keyFile, reason);
    unsigned int problem = 0;
    switch (keyFile) {
    case UpdateSignature::KeyFile::Usable:
        break;
    case UpdateSignature::KeyFile::Missing:
        problem = kNoPublisherKey;
        break;
    case UpdateSignature::KeyFile::Unreadable:
        problem = kPublisherKeyUnreadable;
        break;
    case UpdateSignature::KeyFile::OthersMayWrite:
        problem = kPublisherKeyOpen;
        break;
    case UpdateSignature::KeyFile::NotAKey:
        problem = kPublisherKeyNotAKey;
        break;
    }
    if (problem) {
        Say(Text(problem).replace(QLatin1String("%s"), reason), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    // Fetched into the update's own folder: another run's list or signature never stands in for
    // this one's. The window goes on being served meanwhile.
    m_bWorkerDone = false;
    m_worker = std::thread([this] {
        const QString listPath = m_strWorkDir + QStringLiteral("/update.xml");
        // The list is a few lines a file; its signature is one trailer.
        CHttpGet get(m_bAbort);
        CHttpGet::Progress progress;
        m_listResult = get.Download(progress, m_list.GetListUrl(), listPath, CUpdateList::LIST_LIMIT);
        m_signatureResult = CHttpGet::Result::Failed;
        if (m_listResult == CHttpGet::Result::Done)
            m_signatureResult = get.Download(progress, m_list.GetListUrl() + QStringLiteral(".sig"), listPath + QStringLiteral(".sig"),
                                             UpdateSignature::kTrailerSize);
        m_strFetchReason = get.GetLastError();
        m_bWorkerDone = true;
        emit ListFetched();
    });
}

void CUpdaterDlg::OnListFetched()
{
    // A cancel joined the fetch already; nothing of the folder is compared once it came.
    if (m_bClosing)
        return;
    m_worker.join();
    const auto fail = [this](unsigned int message, const QString& reason = QString()) {
        Say(WithReason(Text(message), reason), QMessageBox::Critical);
        StopAndClose();
    };
    if (!m_strFetchReason.isEmpty())
        return fail(kListNotWritten, m_strFetchReason);
    if (m_listResult != CHttpGet::Result::Done)
        return fail(m_listResult == CHttpGet::Result::TooLarge ? kListTooLarge : kFetchFailed);
    const QString listPath = m_strWorkDir + QStringLiteral("/update.xml");
    const QByteArray listBytes = ReadAll(listPath);
    if (m_signatureResult != CHttpGet::Result::Done
        || UpdateSignature::VerifyDetached(listBytes, ReadAll(listPath + QStringLiteral(".sig")), m_publisherKey)
            != UpdateSignature::Result::Valid)
        return fail(kListNotSigned);
    if (!m_list.ReadList(listPath))
        return fail(kFetchFailed);
    // The list stays in the data folder after the run, for a look at what was offered.
    QDir().mkpath(GetDataDir());
    QString reason;
    if (!WriteFileWhole(CUpdateList::ListFilePath(), listBytes, &reason))
        return fail(kListNotWritten, reason);
    // The names the update's journal keeps for itself are no program's files.
    m_refused = m_list.RefusedNames();
    for (auto entry = m_list.begin(); entry != m_list.end();) {
        if (CUpdateJournal::IsOwnName(entry.value())) {
            m_refused << entry.value();
            entry = m_list.erase(entry);
        } else {
            ++entry;
        }
    }
    if (!m_refused.isEmpty())
        Say(Text(kNamesRefused).replace(QLatin1String("%s"), m_refused.join(QStringLiteral("、"))), QMessageBox::Warning);
    if (m_list.isEmpty()) {
        // Up to date only when nothing was left out.
        if (m_refused.isEmpty())
            Say(Text(kUpToDate), QMessageBox::Information);
        StopAndClose();
        return;
    }
    StartWorker();
}

void CUpdaterDlg::accept()
{
    // Only while the window holds the program folder.
    if (!m_bClosing && !m_worker.joinable() && !m_list.isEmpty() && m_journal)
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

QString CUpdaterDlg::WithReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + Text(kReason).replace(QLatin1String("%s"), reason);
}

bool CUpdaterDlg::DownloadUpdateFile(const QString& newName, const QString& folder, unsigned int& problem, QString& reason)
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
        get.Download(progress, m_list.GetFileBaseUrl() + QLatin1Char('/') + newName, folder + QLatin1Char('/') + newName, limit, showProgress);
    if (result != CHttpGet::Result::Done) {
        problem = result == CHttpGet::Result::TooLarge ? kTooLarge : kDownloadFailed;
        reason = get.GetLastError();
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

unsigned int CUpdaterDlg::StageUpdateFile(const QString& download, const QString& staged, const QString& hashValue, qint64 size,
                                          QString& reason)
{
    QFile in(download);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = in.errorString();
        return kNotReplaced;
    }
    // Each block goes to the disk as it is inflated, so that a refusal names its reason.
    QFile out(staged);
    if (!QDir().mkpath(QFileInfo(staged).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        reason = out.errorString();
        return kNotReplaced;
    }
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return kNotReplaced;
    std::vector<unsigned char> input(kBlock), output(kBlock);
    int result = Z_OK;
    bool ok = true;
    bool written = true;
    qint64 produced = 0;
    QByteArray head;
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
            const qint64 block = qint64(output.size() - stream.avail_out);
            // Never more than the list says the content is.
            produced += block;
            if (produced > size) {
                ok = false;
                break;
            }
            const QByteArrayView bytes(reinterpret_cast<const char*>(output.data()), block);
            if (head.size() < 4)
                head += bytes.first(qMin<qsizetype>(4 - head.size(), block));
            sha1.addData(bytes);
            if (!WriteAllBytes(out, bytes.data(), block))
                written = ok = false;
        } while (ok && stream.avail_out == 0 && result != Z_STREAM_END);
    }
    inflateEnd(&stream);
    if (!written)
        reason = out.errorString();
    out.close();
    if (!written)
        return kNotReplaced;
    // The comparison is exact: an upper-case HashValue never matches.
    if (!ok || QString::fromLatin1(sha1.result().toHex()) != hashValue)
        return kContentMismatch;
    // The list has no mode: a new program is one by its content. A file that replaces another
    // takes the mode of the one it replaces (CUpdateJournal).
    if (IsProgram(head) && !MakeExecutable(staged))
        return kNotReplaced;
    return 0;
}

void CUpdaterDlg::UpdateWorkerThread()
{
    // Every file is downloaded and checked before the first goes into place; then they all go in
    // under the journal of the program folder, whose lock the window has held since before the
    // folder was compared with the list. The downloads lie in the update's own folder, which goes
    // with the journal, also when Updater is killed.
    const QStringList names = m_list.keys();
    unsigned int problem = m_journal->Begin() ? 0 : kFolderReadOnly;
    QString named;
    QString reason;
    QString problemText;
    int count = 0;
    for (const QString& newName : names) {
        if (m_bAbort || problem)
            break;
        count++;
        const QString text = Text(kCountFormat).replace(QLatin1String("%d/%d"), QStringLiteral("%1/%2").arg(count).arg(names.size()));
        QMetaObject::invokeMethod(this, [=] { SetCountText(text); }, Qt::QueuedConnection);
        if (!DownloadUpdateFile(newName, m_strWorkDir, problem, reason)) {
            named = newName;
            break;
        }
        const QString original = m_list.value(newName);
        const QString download = m_strWorkDir + QLatin1Char('/') + newName;
        problem = StageUpdateFile(download, m_journal->StagingDir() + QLatin1Char('/') + original, m_list.HashValue(newName),
                                  m_list.FileSize(newName), reason);
        QFile::remove(download);
        if (problem)
            named = original;
    }
    if (!m_bAbort && !problem) {
        const CUpdateJournal::Outcome moved = m_journal->Apply();
        if (!moved.notRestored.isEmpty()) {
            problemText = CUpdateJournal::NotRestoredText(Text(kNotRestored), moved);
        } else if (!moved.throughLink.isEmpty()) {
            problem = kThroughLink;
            named = moved.throughLink.join(QStringLiteral("、"));
        } else if (!moved.ok) {
            problem = kNotReplaced;
            named = moved.failed;
        }
    }
    if (problem)
        problemText = WithReason(Text(problem).replace(QLatin1String("%s"), named), reason) + QLatin1Char('\n') + Text(kNothingChanged);
    // Said by the window once the worker has ended, unless a cancel ended the run first.
    if (!problemText.isEmpty()) {
        m_strOutcome = problemText;
        m_nOutcomeIcon = QMessageBox::Warning;
    } else if (!m_refused.isEmpty()) {
        m_strOutcome = Text(kIncomplete).replace(QLatin1String("%s"), QString::number(m_refused.size()));
        m_nOutcomeIcon = QMessageBox::Warning;
    } else {
        m_strOutcome = Text(kDone);
        m_nOutcomeIcon = QMessageBox::Information;
        m_strOutcomeCaption = Text(kDoneCaption);
    }
    m_bWorkerDone = true;
    emit UpdaterDone();
}

void CUpdaterDlg::OnUpdaterDone()
{
    if (m_bClosing)
        return;
    m_worker.join();
    ShowMessage(m_strOutcome, m_strOutcomeCaption.isEmpty() ? windowTitle() : m_strOutcomeCaption, m_nOutcomeIcon);
    StopAndClose();
}

void CUpdaterDlg::StopWorker()
{
    m_bAbort = true;
    if (m_worker.joinable())
        m_worker.join();
    m_bWorkerDone = true;
}

void CUpdaterDlg::StopAndClose()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_pHoldTimer->stop();
    StopWorker();
    // The update's own folder goes, and other updates of the folder may run.
    m_journal.reset();
    done(QDialog::Rejected);
}
