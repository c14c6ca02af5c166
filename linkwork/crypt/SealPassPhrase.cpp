#include "SealPassPhrase.h"

#include "DaoSettings.h"

#include <QByteArray>
#include <QSettings>
#include <QtGlobal>

std::string SealFilePassPhrase()
{
    const QByteArray overridden = qgetenv("TOVIFAX_SEAL_PASSPHRASE");
    if (!overridden.isEmpty())
        return overridden.toStdString();
    QSettings settings(DaoSettings::SettingsFile(), QSettings::IniFormat);
    const QString configured = settings.value(QStringLiteral("Seal/PassPhrase")).toString();
    if (!configured.isEmpty())
        return configured.toStdString();
    // The value every earlier installation used; their seal files read with it.
    return "sealfile";
}
