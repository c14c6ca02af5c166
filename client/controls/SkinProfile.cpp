#include "SkinProfile.h"
#include <QCoreApplication>
#include <QSettings>

namespace SkinProfile {

namespace {

// Opened per use so that a change of the program's name or of the settings path is followed;
// QSettings shares the parsed file between instances.
QSettings Registry()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ToviFaxC"), QStringLiteral("Registry"));
}

QString ProfileKey(const QString& key)
{
    return QStringLiteral("Software/ToviFaxC/") + QCoreApplication::applicationName() + QLatin1Char('/') + key;
}

} // namespace

QVariant Value(const QString& key) { return Registry().value(ProfileKey(key)); }

void SetValue(const QString& key, const QVariant& value) { Registry().setValue(ProfileKey(key), value); }

} // namespace SkinProfile
