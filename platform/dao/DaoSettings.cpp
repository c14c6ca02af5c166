#include "DaoSettings.h"

#include "AppDirs.h"

#include <QSettings>

namespace {
// The value that older installations were built with; their files open with it.
const char kDefaultPassword[] = "KestrelOak";
}

namespace DaoSettings {

QString SettingsFile()
{
    return AppDirs::dataDir() + QStringLiteral("/Database.ini");
}

QByteArray DatabasePassword()
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Database/Password")).toString();
    if (value.isEmpty())
        return QByteArray(kDefaultPassword);
    return value.toUtf8();
}

} // namespace DaoSettings
