/*
 * Locates the update programs' key and settings files and reads single values from the latter.
 * Each getter builds its own reader, so no value is kept here between calls.
 */
#include "UpdateSettings.h"

#include "AppDirs.h"
#include "CIniFileReader.h"

#include <QDir>

namespace UpdateSettings {

QString PublicKeyPath(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("UpdateKey.pub"));
}

QString PreferencesPath()
{
    return QDir(AppDirs::dataDir()).filePath(QStringLiteral("Preferences.ini"));
}

QString ServerAddress()
{
    return CIniFileReader(PreferencesPath()).ReadString(QStringLiteral("Server"), QStringLiteral("Address"), QString()).trimmed();
}

int UpdatePort()
{
    const int port = CIniFileReader(PreferencesPath()).ReadInteger(QStringLiteral("Server"), QStringLiteral("UDPPort"), kDefaultUpdatePort);
    return port >= 1 && port <= 65535 ? port : kDefaultUpdatePort;
}

qint64 MaxPayloadSize()
{
    const int mb = CIniFileReader(PreferencesPath()).ReadInteger(QStringLiteral("Update"), QStringLiteral("MaxSizeMB"), kDefaultMaxSizeMB);
    // Widened to 64 bits before multiplying: 4096 MB is 4294967296 bytes, too many for a 32-bit
    // int.
    return qint64(mb > 0 ? mb : kDefaultMaxSizeMB) * 1024 * 1024;
}

} // namespace UpdateSettings
