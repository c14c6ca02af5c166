#include "CFreshenDlg.h"

#include "FolderRefusal.h"
#include "FreshenApply.h"
#include "FreshenStringTable.h"
#include "SystemReason.h"
#include "UdtErrorText.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QThread>

#include <cerrno>
#include <fstream>
#include <unistd.h>

// The pictures are compiled into the static library, whose resources are not registered by
// themselves.
static void InitFreshenResources()
{
    Q_INIT_RESOURCE(freshen);
}

namespace {

constexpr int kBlock = 7280000;
constexpr int kAboutCommand = 101;
constexpr int kAboutText = 113;
constexpr int kStatusDownload = 114;
constexpr int kStatusUnpack = 115;
// The class of UDT's error codes (code / 1000) of a file that could not be read or written.
constexpr int kUdtFileFailure = 4;

QString Text(unsigned int id)
{
    return FreshenStringTable().text(id);
}

} // namespace

CFreshenDlg::CFreshenDlg(UDTSOCKET socket, const QString& programDir, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_socket(socket), m_strProgramDir(programDir)
{
    InitFreshenResources();
    m_background.load(QStringLiteral(":/freshen/130.png"));
    m_bar.load(QStringLiteral(":/freshen/131.png"));
    setWindowIcon(QIcon(QStringLiteral(":/freshen/128.png")));
    setWindowTitle(QStringLiteral("Freshen"));
    setFixedSize(m_background.isNull() ? QSize(366, 68) : m_background.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CFreshenDlg::~CFreshenDlg()
{
    StopReceiveThread();
}

QString CFreshenDlg::StatusText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strStatus;
}

void CFreshenDlg::ShowMessage(const QString& text)
{
    QMessageBox::warning(this, QStringLiteral("Freshen"), text);
}

void CFreshenDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bStarted)
        return;
    m_bStarted = true;
    OnInitDialog();
}

void CFreshenDlg::OnInitDialog()
{
    // After a refusal nothing is left to show: the window, which has no caption to close it by,
    // closes (once its modal loop runs) and the program ends.
    const auto refuse = [this](const QString& message) {
        ShowMessage(message);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    unsigned char size[4];
    int got = 0;
    while (got < 4) {
        const int n = UDT::recv(m_socket, reinterpret_cast<char*>(size) + got, 4 - got, 0);
        if (n == UDT::ERROR) {
            refuse(UdtErrorMessage(106));
            return;
        }
        got += n;
    }
    const unsigned int refusal = FreshenApply::ReadPackageSize(size, m_nSize);
    if (refusal != FreshenApply::kApplied) {
        refuse(Text(refusal));
        return;
    }
    m_nMax = m_nSize;
    m_nPos = 0;
    update();
    m_nTimer = startTimer(10);
    StartReceiveThread();
}

void CFreshenDlg::StartReceiveThread()
{
    StopReceiveThread();
    m_bStop = false;
    m_bWorkerDone = false;
    m_worker = std::thread([this] { ReceiveUpdateThread(); });
}

void CFreshenDlg::StopReceiveThread()
{
    if (!m_worker.joinable())
        return;
    m_bStop = true;
    // A receive in progress returns with an error once its socket is closed.
    UDT::close(m_socket);
    // Messages go on being handled meanwhile, so that what the worker posts can run.
    while (!m_bWorkerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    m_worker.join();
}

void CFreshenDlg::SetStatusText(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_strStatus = text;
    }
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CFreshenDlg::ReceiveUpdateThread()
{
    QString message;
    int held = -1; // the package's hold: a start of Freshen or Updater meanwhile leaves it alone
    const auto finish = [&] {
        if (held >= 0)
            ::close(held);
        QMetaObject::invokeMethod(this, "OnWorkerDone", Qt::QueuedConnection, Q_ARG(QString, message));
        m_bWorkerDone = true;
    };
    char kind = 0;
    if (UDT::recv(m_socket, &kind, 1, 0) != 1) {
        message = UdtErrorMessage(106);
        finish();
        return;
    }
    // An archive goes into the program folder: one that cannot be written is told now, not after
    // the whole package has come (an installer is refused whatever the folder).
    const int folderError = kind != FreshenApply::kKindInstaller ? FolderRefusal::WriteError(m_strProgramDir) : 0;
    if (folderError) {
        message = FreshenApply::FolderRefusalText(m_strProgramDir, folderError);
        finish();
        return;
    }
    QString path, reason;
    held = FreshenApply::NewPackage(kind, path, &reason);
    std::fstream stream;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (held >= 0) {
            errno = 0;
            stream.open(QFile::encodeName(path).constData(), std::ios::out | std::ios::binary | std::ios::trunc);
            if (!stream.is_open())
                reason = SystemReason(errno ? errno : EIO);
        }
        if (!stream.is_open()) {
            // Nothing was received: the user is told which file could not be made, and why.
            message = FreshenApply::PackageFileText(FreshenApply::kPackageUnmade, path, reason);
            if (held >= 0)
                QFile::remove(path);
            finish();
            return;
        }
        m_strPackagePath = path;
        m_bFileOpen = true;
    }
    SetStatusText(Text(kStatusDownload));
    int64_t offset = 0;
    errno = 0;
    const int64_t received = m_nSize > 0 ? UDT::recvfile(m_socket, stream, offset, m_nSize, kBlock) : 0;
    // UDT reports a file that refused a write (a full disk) as its file-system failure and keeps
    // the system's error to itself; it is the one its failed write left.
    const int writeError = errno;
    const bool complete = received == m_nSize;
    if (!complete && UDT::getlasterror().getErrorCode() / 1000 == kUdtFileFailure)
        message = FreshenApply::PackageFileText(FreshenApply::kPackageUnwritten, path,
                                                SystemReason(writeError ? writeError : EIO));
    else if (!complete)
        message = UdtErrorMessage(107);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        stream.close();
        m_bFileOpen = false;
    }
    if (!complete || m_bStop) {
        // A package that did not arrive whole is neither checked nor kept.
        QFile::remove(path);
        finish();
        return;
    }
    m_bReceiving = false;
    SetStatusText(Text(kStatusUnpack));
    const FreshenApply::Outcome outcome = FreshenApply::ApplyPackage(path, kind, m_strProgramDir, m_nEntry, m_nEntryCount);
    // A package that was not applied starts nothing; the message says what failed.
    message = outcome.id == FreshenApply::kApplied ? FreshenApply::RestartPrograms(m_strProgramDir) : outcome.message;
    finish();
}

void CFreshenDlg::OnWorkerDone(const QString& message)
{
    if (!message.isEmpty() && !m_bStop)
        ShowMessage(message);
    close();
}

void CFreshenDlg::timerEvent(QTimerEvent*)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bReceiving) {
            m_nMax = m_nSize;
            m_nPos = m_bFileOpen ? int(qMin<qint64>(QFileInfo(m_strPackagePath).size(), m_nSize)) : m_nPos;
        } else {
            m_nMax = m_nEntryCount;
            m_nPos = m_nEntry;
        }
    }
    update();
}

void CFreshenDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isNull())
        return;
    painter.fillRect(rect(), QColor(255, 0, 0));
    painter.drawPixmap(0, 0, m_background);
    DrawProgress(painter);
}

void CFreshenDlg::DrawProgress(QPainter& painter)
{
    if (m_bar.isNull() || m_nMax < 1)
        return;
    const double fraction = double(m_nPos) / double(m_nMax);
    const int width = int(m_bar.width() * fraction);
    if (width > 0)
        painter.drawPixmap(QPoint(14, 27), m_bar, QRect(0, 0, width, 14));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::ExtraBold);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1:%2%").arg(StatusText()).arg(int(fraction * 100)));
}

void CFreshenDlg::closeEvent(QCloseEvent* event)
{
    if (m_nTimer) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    StopReceiveThread();
    QDialog::closeEvent(event);
}

void CFreshenDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QString entry = Text(kAboutCommand);
    if (entry.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(entry, this, &CFreshenDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CFreshenDlg::ShowAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(Text(kAboutCommand).remove(QLatin1Char('&')));
    box.setIconPixmap(QPixmap(QStringLiteral(":/freshen/128.png")));
    box.setText(Text(kAboutText));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
