#include "SkinProfile.h"
#include <QCoreApplication>
#include <QSettings>

namespace SkinProfile {

namespace {
// Opened per use so that a change of the program's names or of the settings path is followed;
// QSettings shares the parsed file between instances.
QSettings Profile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
}
} // namespace

QVariant Value(const QString& key) { return Profile().value(key); }

void SetValue(const QString& key, const QVariant& value) { Profile().setValue(key, value); }

} // namespace SkinProfile
