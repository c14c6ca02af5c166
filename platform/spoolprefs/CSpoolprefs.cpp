#include "CSpoolprefs.h"

#include <QDir>

CSpoolprefs::CSpoolprefs(const QString& printerName)
    : m_settings(SettingsFolder() + QLatin1Char('/') + printerName + QStringLiteral(".conf"))
{
}

QString CSpoolprefs::SettingsFolder()
{
    const QString folder = qEnvironmentVariable("TOVIFAX_SYSCONFDIR");
    return QDir::cleanPath(folder.isEmpty() ? QStringLiteral(TOVIFAX_SYSCONFDIR) : folder);
}
