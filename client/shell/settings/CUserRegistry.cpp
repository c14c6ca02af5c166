#include "CUserRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

// Where QSettings keeps the user's INI file of that name: the files of earlier versions, and a
// folder a test or an administrator set for it, are found where they are.
QString RegistryPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ToviFaxC"), QStringLiteral("Registry"))
        .fileName();
}

} // namespace

CUserRegistry::CUserRegistry() : m_settings(RegistryPath())
{
    m_settings.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool CUserRegistry::Sync(QString* reason)
{
    const QString folder = QFileInfo(m_settings.filePath()).absolutePath();
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return m_settings.sync(reason);
}

QString CUserRegistry::EncodeKeyName(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(" "), QByteArray("/\\%")));
}
