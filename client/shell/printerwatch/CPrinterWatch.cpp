#include "CPrinterWatch.h"

#include "CSpoolprefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 500;

// Whether this account may list the folder (and so watch it): its own rights, as the kernel
// checks them, not those of the account that started the program.
bool CanList(const QString& folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), R_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

CPrinterWatch::CPrinterWatch(QObject* parent) : QObject(parent)
{
    const QString images = CSpoolprefs(QStringLiteral("ToviPrinter")).GetImageFilePath();
    const passwd* account = ::getpwuid(::geteuid());
    if (images.isEmpty() || !QDir::isAbsolutePath(images) || !account)
        return;
    m_strFolder = QDir::cleanPath(images) + QLatin1Char('/') + QFile::decodeName(account->pw_name);
    if (QFileInfo(m_strFolder).isDir() && CanList(m_strFolder)) {
        const QStringList present = FaxFiles();
        m_known = QSet<QString>(present.begin(), present.end());
    }
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &CPrinterWatch::Rescan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CPrinterWatch::Rescan);
    Rescan();
}

QStringList CPrinterWatch::FaxFiles() const
{
    // Regular files only (no hidden ones), oldest name first: the names begin with their time.
    return QDir(m_strFolder).entryList({QStringLiteral("*.tif")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
}

void CPrinterWatch::Rescan()
{
    // The backend makes the folders with the first job, the user's own as root, and hands it over
    // afterwards: until the user's folder exists and may be read, the nearest folder above it that
    // exists tells when it comes; once it is there the watch tries again until it may read it
    // (handing a folder over is not always seen from above).
    const bool exists = QFileInfo(m_strFolder).isDir();
    const bool ready = exists && CanList(m_strFolder);
    QString nearest = m_strFolder;
    if (!ready) {
        do
            nearest = QFileInfo(nearest).path();
        while (!QFileInfo(nearest).isDir() && nearest != QLatin1String("/"));
    }
    const QStringList watched = m_watcher.directories();
    bool watching = watched == QStringList{nearest};
    if (!watching) {
        if (!watched.isEmpty())
            m_watcher.removePaths(watched);
        watching = m_watcher.addPath(nearest);
    }
    if ((exists && !ready) || !watching)
        m_retry.start();
    if (!ready)
        return;
    const QStringList files = FaxFiles();
    // A name that went away may come again with a new fax.
    m_known.intersect(QSet<QString>(files.begin(), files.end()));
    for (const QString& name : files) {
        if (m_known.contains(name))
            continue;
        m_known.insert(name);
        emit FileArrived(m_strFolder + QLatin1Char('/') + name);
    }
}
