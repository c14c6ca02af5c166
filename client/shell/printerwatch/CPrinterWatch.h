#pragma once
// Watches the user's folder of the virtual printer "ToviPrinter" (ImageFilePath/<user> of the
// printer's settings, <user> the local account running the client). The printer's backend puts
// each printed job there as one fax TIFF, whole, under a new name; every such file that appears
// while the client runs is announced once. Files that were there before are not: they were
// printed while no client ran to take them, or taken already. Hidden names (the backend's work
// folders) and other kinds of file are passed over. The backend makes the user's folder as root
// and hands it over afterwards: until then the watch waits for it and tries again.
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class CPrinterWatch : public QObject {
    Q_OBJECT
public:
    explicit CPrinterWatch(QObject* parent = nullptr);

    // The folder watched; empty when the printer's settings name no image folder.
    QString Folder() const { return m_strFolder; }

signals:
    void FileArrived(const QString& path);

private:
    // Watches the folder once it exists and may be read (the nearest folder above it until then,
    // trying again every half second) and announces new files.
    void Rescan();
    QStringList FaxFiles() const;

    QFileSystemWatcher m_watcher;
    QTimer m_retry;
    QString m_strFolder;
    QSet<QString> m_known;
};
