#include "CUserRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

CUserRegistry::CUserRegistry()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ToviFaxC"), QStringLiteral("Registry"))
{
}

CUserRegistry::~CUserRegistry()
{
    Sync();
}

bool CUserRegistry::Sync()
{
    const QString path = m_settings.fileName();
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_settings.sync();
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return m_settings.status() == QSettings::NoError;
}

QString CUserRegistry::EncodeKeyName(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(" "), QByteArray("/\\%")));
}
