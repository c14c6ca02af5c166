#include "CUpdaterDlg.h"

#include "CHttpGet.h"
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

} // namespace

CUpdaterDlg::CUpdaterDlg(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_strProgramDir(programDir), m_list(programDir)
{
    setWindowTitle(QStringLiteral("下载信息"));
    auto* layout = new QGridLayout(this);
    m_pOverall = new QProgressBar(this);
    m_pFile = new QProgressBar(this);
    m_pCount = new QLabel(this);
    for (QProgressBar* bar : {m_pOverall, m_pFile}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setMinimumWidth(300);
    }
    layout->addWidget(new QLabel(QStringLiteral("总体进度:"), this), 0, 0);
    layout->addWidget(m_pOverall, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("单个进度:"), this), 1, 0);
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
        CHttpGet get(m_bAbort);
        CHttpGet::Progress progress;
        const auto none = [](const CHttpGet::Progress&) {};
        listFetched = get.Download(progress, m_list.GetListUrl(), CUpdateList::ListFilePath(), none);
        signatureFetched = listFetched && get.Download(progress, m_list.GetListUrl() + QStringLiteral(".sig"), SignaturePath(), none);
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
    if (m_list.isEmpty()) {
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
    QMetaObject::invokeMethod(this, [=] { ShowMessage(text, id == kDone ? QStringLiteral("提示") : windowTitle(), icon); },
                              Qt::BlockingQueuedConnection);
}

bool CUpdaterDlg::DownloadUpdateFile(const QString& newName)
{
    CHttpGet get(m_bAbort);
    CHttpGet::Progress progress;
    const qint64 total = m_list.GetTotal();
    const qint64 before = m_nDone;
    const bool ok = get.Download(progress, m_list.GetFileBaseUrl() + QLatin1Char('/') + newName, GetDataDir() + newName,
                                 [&](const CHttpGet::Progress& now) {
                                     const int overall = total ? int(quint64(before + now.bytesRead) * 100 / quint64(total)) : -1;
                                     const int file = now.contentLength ? int(quint64(now.bytesRead) * 100 / quint64(now.contentLength)) : -1;
                                     QMetaObject::invokeMethod(this, [=] {
                                         if (overall >= 0)
                                             m_pOverall->setValue(qMin(overall, 100));
                                         if (file >= 0)
                                             m_pFile->setValue(qMin(file, 100));
                                     }, Qt::QueuedConnection);
                                 });
    if (!ok) {
        if (!m_bAbort)
            Message(kDownloadFailed, newName, QMessageBox::Warning);
        return false;
    }
    m_nDone += QFileInfo(GetDataDir() + newName).size();
    return true;
}

bool CUpdaterDlg::ApplyUpdateFile(const QString& download, const QString& target, const QString& hashValue)
{
    QFile in(download);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QFileDevice::Permissions permissions = QFileInfo::exists(target) ? QFile::permissions(target) : QFileDevice::Permissions();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<unsigned char> input(kBlock), output(kBlock);
    int result = Z_OK;
    bool ok = true;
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
            sha1.addData(QByteArrayView(reinterpret_cast<const char*>(output.data()), produced));
            if (out.write(reinterpret_cast<const char*>(output.data()), produced) != produced)
                ok = false;
        } while (ok && stream.avail_out == 0 && result != Z_STREAM_END);
    }
    inflateEnd(&stream);
    // The comparison is exact: an upper-case HashValue never matches.
    if (!ok || QString::fromLatin1(sha1.result().toHex()) != hashValue) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    if (permissions)
        QFile::setPermissions(target, permissions);
    return true;
}

void CUpdaterDlg::UpdateWorkerThread()
{
    const QStringList names = m_list.keys();
    QStringList downloaded;
    int count = 0;
    for (const QString& newName : names) {
        if (m_bAbort)
            break;
        count++;
        const QString text = Text(kCountFormat).replace(QLatin1String("%d/%d"), QStringLiteral("%1/%2").arg(count).arg(names.size()));
        QMetaObject::invokeMethod(this, [=] { SetCountText(text); }, Qt::BlockingQueuedConnection);
        if (DownloadUpdateFile(newName))
            downloaded << newName;
    }
    if (!m_bAbort) {
        for (const QString& newName : downloaded) {
            const QString download = GetDataDir() + newName;
            if (!m_bAbort)
                ApplyUpdateFile(download, QDir(m_strProgramDir).filePath(m_list.value(newName)), m_list.HashValue(newName));
            QFile::remove(download);
        }
        if (!m_bAbort)
            Message(kDone, QString(), QMessageBox::Information);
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
