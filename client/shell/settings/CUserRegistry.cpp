/*
 * Keeps the user's keys in a CheckedSettings on the path QSettings would choose; changes made
 * through Settings() wait there for Sync.
 */
#include "CUserRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

QString CUserRegistry::FilePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ToviFaxC"), QStringLiteral("Registry"))
        .fileName();
}

CUserRegistry::CUserRegistry() : m_settings(FilePath())
{
    m_settings.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool CUserRegistry::Sync(QString* reason)
{
    const QString folder = QFileInfo(m_settings.filePath()).absolutePath();
    // mkpath also succeeds for an existing folder, so its permissions are set again at each Sync.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return m_settings.sync(reason);
}

QString CUserRegistry::EncodeKeyName(const QString& name)
{
    // Spaces stay as they are: "a/b 50%" becomes "a%2Fb 50%25".
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(" "), QByteArray("/\\%")));
}
