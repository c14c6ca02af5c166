#include "CSpoolprefs.h"

namespace {
QString StripSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
} // namespace

CSpoolprefs::CSpoolprefs(const QString& printerName)
    : m_settings(SettingsFolder() + QLatin1Char('/') + printerName + QStringLiteral(".conf"), QSettings::IniFormat)
{
}

QString CSpoolprefs::SettingsFolder()
{
    const QString folder = qEnvironmentVariable("TOVIFAX_SYSCONFDIR");
    return StripSlash(folder.isEmpty() ? QStringLiteral(TOVIFAX_SYSCONFDIR) : folder);
}
