/*
 * Binds one printer's settings to a path fixed at construction and writes them there on Save().
 */
#include "CSpoolprefs.h"

#include "SharedDirs.h"

#include <QDir>
#include <QFileInfo>

CSpoolprefs::CSpoolprefs(const QString& printerName)
    : m_settings(SettingsFolder() + QLatin1Char('/') + printerName + QStringLiteral(".conf"))
{
    m_settings.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
}

bool CSpoolprefs::Save(QString* reason)
{
    // The folder comes first; if making it fails, sync() is not called.
    return CreateSharedDirs(QFileInfo(m_settings.filePath()).absolutePath(), reason) && m_settings.sync(reason);
}

QString CSpoolprefs::SettingsFolder()
{
    const QString folder = qEnvironmentVariable("TOVIFAX_SYSCONFDIR");
    // A variable that is set but empty counts as unset.
    return QDir::cleanPath(folder.isEmpty() ? QStringLiteral(TOVIFAX_SYSCONFDIR) : folder);
}
