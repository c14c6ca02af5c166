#include "CUpdaterDlg.h"

#include "CHttpGet.h"
#include "CUpdateJournal.h"
#include "CheckedSaveFile.h"
#include "WriteAllBytes.h"
#include "CommonPaths.h"
#include "FolderRefusal.h"
#include "UpdatePackages.h"
#include "UpdateSettings.h"
#include "SystemReason.h"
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

#include <sys/stat.h>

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
constexpr unsigned int kDataDirNotMade = 132;  // %s: the data folder
constexpr unsigned int kListDamaged = 133;     // %s: the names the list gives more than once
constexpr unsigned int kNotInPlace = 134;      // %s: the files that do not have the listed content
constexpr unsigned int kFolderNotLocked = 135; // %s: the program folder
constexpr unsigned int kWaitingForFolder = 140;
constexpr unsigned int kApplying = 141;
constexpr unsigned int kCancelTooLate = 142;
constexpr unsigned int kPublisherKeyUnreadable = 160; // %s: the system's reason
constexpr unsigned int kPublisherKeyOpen = 161;       // its group or every account may change it
constexpr unsigned int kPublisherKeyNotAKey = 162;
constexpr unsigned int kPublisherKeyNotAFile = 163;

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

// Makes a folder and the folders above it; false with the system's reason where one could not be
// made (asked where it happened: Qt looks again after a refusal and may leave another errno).
bool MakeFolder(const QString& path, QString& reason)
{
    if (QDir().mkpath(path))
        return true;
    QString missing = QDir::cleanPath(path);
    while (!QFileInfo::exists(QFileInfo(missing).path()) && QFileInfo(missing).path() != missing)
        missing = QFileInfo(missing).path();
    if (::mkdir(QFile::encodeName(missing).constData(), 0777) == 0)
        return MakeFolder(path, reason); // made in the meantime: one level fewer to go
    reason = SystemReason(errno);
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
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    m_pCancel->setText(Text(kCancel));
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
    if (journal->IsHeldElsewhere()) {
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
    // Only another update's lock is waited for: a lock that cannot be had at all (no rights to
    // open the folder, no lock on its file system) would be waited for for ever.
    if (!journal->IsLocked()) {
        Say(WithReason(Text(kFolderNotLocked).replace(QLatin1String("%s"), m_strProgramDir), journal->LockError()),
            QMessageBox::Critical);
        StopAndClose();
        return;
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
    if (const int error = FolderRefusal::WriteError(m_strProgramDir)) {
        Say(ProgramDirRefused(error), QMessageBox::Critical);
        StopAndClose();
        return;
    }
    errno = 0;
    m_strWorkDir = m_journal->MakeWorkDir();
    if (m_strWorkDir.isEmpty()) {
        // A folder that takes a file but not a folder: full.
        Say(ProgramDirRefused(errno ? errno : EIO), QMessageBox::Critical);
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
    case UpdateSignature::KeyFile::NotAFile:
        problem = kPublisherKeyNotAFile;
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
    const auto fail = [this](unsigned int message, const QString& reason = QString(), const QString& named = QString()) {
        Say(WithReason(Text(message).replace(QLatin1String("%s"), named), reason), QMessageBox::Critical);
        StopAndClose();
    };
    const QString listPath = m_strWorkDir + QStringLiteral("/update.xml");
    if (!m_strFetchReason.isEmpty())
        return fail(kListNotWritten, WithAdvice(m_strFetchReason), QDir::toNativeSeparators(listPath));
    if (m_listResult != CHttpGet::Result::Done)
        return fail(m_listResult == CHttpGet::Result::TooLarge ? kListTooLarge : kFetchFailed);
    const QByteArray listBytes = ReadAll(listPath);
    if (m_signatureResult != CHttpGet::Result::Done
        || UpdateSignature::VerifyDetached(listBytes, ReadAll(listPath + QStringLiteral(".sig")), m_publisherKey)
            != UpdateSignature::Result::Valid)
        return fail(kListNotSigned);
    if (!m_list.ReadList(listPath))
        return fail(kFetchFailed);
    // Two entries for one file: which one the publisher meant cannot be told, and only one of them
    // could be in place afterwards.
    if (!m_list.RepeatedNames().isEmpty())
        return fail(kListDamaged, QString(), m_list.RepeatedNames().join(QStringLiteral("、")));
    // The list stays in the data folder after the run, for a look at what was offered.
    QString reason;
    if (!MakeFolder(GetDataDir(), reason))
        return fail(kDataDirNotMade, reason, QDir::toNativeSeparators(QDir::cleanPath(GetDataDir())));
    if (!WriteFileWhole(CUpdateList::ListFilePath(), listBytes, &reason))
        return fail(kListNotWritten, WithAdvice(reason), QDir::toNativeSeparators(CUpdateList::ListFilePath()));
    m_refused = m_list.RefusedNames();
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
    // Once the files go into place the window stays until they are in (or put back) and says so.
    int running = kStageRunning;
    if (!m_nStage.compare_exchange_strong(running, kStageCancelled) && running == kStageApplying) {
        m_bCancelledLate = true;
        return;
    }
    StopAndClose();
}

void CUpdaterDlg::StartWorker()
{
    m_pOverall->setRange(0, 100);
    m_pFile->setRange(0, 100);
    // Each file counts with its listed size; when the list gives none, each counts the same (so
    // the total is never 0).
    m_nDone = 0;
    m_bEqualWeights = m_list.GetTotal() <= 0;
    m_nWeightTotal = m_bEqualWeights ? quint64(m_list.size()) : quint64(m_list.GetTotal());
    m_nStage = kStageRunning;
    m_bAbort = false;
    m_bWorkerDone = false;
    m_worker = std::thread([this] { UpdateWorkerThread(); });
}

QString CUpdaterDlg::ProgramDirRefused(int error) const
{
    return FolderRefusal::Text(Text(kFolderReadOnly), m_strProgramDir, error, Text);
}

QString CUpdaterDlg::WithAdvice(const QString& qtErrorText)
{
    const int error = FileErrorNumber(qtErrorText);
    return error ? SystemReason(error) + QLatin1Char('\n') + Text(FolderRefusal::AdviceFor(error)) : qtErrorText;
}

QString CUpdaterDlg::WithReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + Text(kReason).replace(QLatin1String("%s"), reason);
}

quint64 CUpdaterDlg::Weight(const QString& newName) const
{
    return m_bEqualWeights ? 1 : quint64(qMax<qint64>(m_list.FileSize(newName), 0));
}

bool CUpdaterDlg::DownloadUpdateFile(const QString& newName, const QString& folder, unsigned int& problem, QString& reason)
{
    CHttpGet get(m_bAbort);
    CHttpGet::Progress progress;
    const quint64 total = m_nWeightTotal;
    const quint64 before = m_nDone;
    const quint64 weight = Weight(newName);
    // A zlib stream of the listed content is at most zlib's bound of its size.
    const qint64 size = m_list.FileSize(newName);
    const qint64 limit = size >= 0 ? qint64(compressBound(uLong(size))) : -1;
    // Both bars measure the share of the download received: the current file's alone, and the
    // whole update's with each file counting as much as its listed size. Only a known length tells
    // a share; without one the overall bar moves as each file ends.
    const auto showProgress = [=](const CHttpGet::Progress& now) {
        if (!now.contentLength)
            return;
        const quint64 read = qMin(quint64(now.bytesRead), quint64(now.contentLength));
        const quint64 length = quint64(now.contentLength);
        const int file = int(read * 100 / length);
        const int overall = int(qMin<unsigned __int128>((before * (unsigned __int128)length + weight * (unsigned __int128)read) * 100
                                                            / (total * (unsigned __int128)length),
                                                        100));
        QMetaObject::invokeMethod(this, [=] {
            m_pOverall->setValue(overall);
            m_pFile->setValue(file);
        }, Qt::QueuedConnection);
    };
    const CHttpGet::Result result =
        get.Download(progress, m_list.GetFileBaseUrl() + QLatin1Char('/') + newName, folder + QLatin1Char('/') + newName, limit, showProgress);
    if (result != CHttpGet::Result::Done) {
        problem = result == CHttpGet::Result::TooLarge ? kTooLarge : kDownloadFailed;
        reason = FileReason(get.GetLastError());
        return false;
    }
    if (qAddOverflow(m_nDone, weight, &m_nDone))
        m_nDone = total;
    const int overall = int(qMin<unsigned __int128>((unsigned __int128)m_nDone * 100 / total, 100));
    QMetaObject::invokeMethod(this, [=] { m_pOverall->setValue(overall); }, Qt::QueuedConnection);
    return true;
}

unsigned int CUpdaterDlg::StageUpdateFile(const QString& download, const QString& staged, const QString& hashValue, qint64 size,
                                          QString& reason)
{
    QFile in(download);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = FileReason(in);
        return kNotReplaced;
    }
    // Each block goes to the disk as it is inflated, so that a refusal names its reason.
    QFile out(staged);
    if (!QDir().mkpath(QFileInfo(staged).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        reason = FileReason(out);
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
        reason = FileReason(out);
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
    errno = 0;
    const bool begun = m_journal->Begin();
    unsigned int problem = begun ? 0 : kFolderReadOnly;
    QString named;
    QString reason;
    QString problemText = begun ? QString() : ProgramDirRefused(errno ? errno : EIO);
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
    // From here a cancel no longer stops the run: the files go into place whole or not at all,
    // and what came of it is told. Before it a cancel ends the run with nothing changed.
    int running = kStageRunning;
    const bool applying = !m_bAbort && !problem && m_nStage.compare_exchange_strong(running, kStageApplying);
    if (applying) {
        QMetaObject::invokeMethod(this, [this] {
            m_pCancel->setEnabled(false);
            SetCountText(Text(kApplying));
        }, Qt::QueuedConnection);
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
    if (problem && problemText.isEmpty())
        problemText = WithReason(Text(problem).replace(QLatin1String("%s"), named), reason) + QLatin1Char('\n') + Text(kNothingChanged);
    // Said by the window once the worker has ended, unless a cancel ended the run first. Done
    // only when every file the list took is there with its listed content.
    const QStringList notInPlace = applying && problemText.isEmpty() ? m_list.NotInPlace() : QStringList();
    if (!applying && problemText.isEmpty()) {
        m_strOutcome.clear(); // cancelled before anything moved
    } else if (!problemText.isEmpty()) {
        m_strOutcome = problemText;
        m_nOutcomeIcon = QMessageBox::Warning;
    } else if (!notInPlace.isEmpty()) {
        m_strOutcome = Text(kNotInPlace).replace(QLatin1String("%s"), notInPlace.join(QStringLiteral("、")));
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
    // A cancel that came while the files went into place did not stop them: said first.
    const QString outcome = m_bCancelledLate ? Text(kCancelTooLate) + QLatin1Char('\n') + m_strOutcome : m_strOutcome;
    ShowMessage(outcome, m_strOutcomeCaption.isEmpty() ? windowTitle() : m_strOutcomeCaption, m_nOutcomeIcon);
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
