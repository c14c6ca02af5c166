#include "CPrinterWatch.h"

#include "CSpoolprefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

CPrinterWatch::CPrinterWatch(QObject* parent) : QObject(parent)
{
    const QString images = CSpoolprefs(QStringLiteral("ToviPrinter")).GetImageFilePath();
    const passwd* account = ::getpwuid(::geteuid());
    if (images.isEmpty() || !QDir::isAbsolutePath(images) || !account)
        return;
    m_strFolder = QDir::cleanPath(images) + QLatin1Char('/') + QFile::decodeName(account->pw_name);
    const QStringList present = FaxFiles();
    m_known = QSet<QString>(present.begin(), present.end());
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
    // The backend makes the folders with the first job: until then the nearest folder that
    // exists tells when they come.
    QString nearest = m_strFolder;
    while (!QFileInfo(nearest).isDir() && nearest != QLatin1String("/"))
        nearest = QFileInfo(nearest).path();
    const QStringList watched = m_watcher.directories();
    if (watched != QStringList{nearest}) {
        if (!watched.isEmpty())
            m_watcher.removePaths(watched);
        m_watcher.addPath(nearest);
    }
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
