#include "SkinProfile.h"

#include "CUserRegistry.h"

#include <QCoreApplication>

namespace SkinProfile {

namespace {

QString ProfileKey(const QString& key)
{
    return QStringLiteral("Software/ToviFaxC/") + QCoreApplication::applicationName() + QLatin1Char('/') + key;
}

} // namespace

// Opened per use so that a change of the program's name or of the settings path is followed;
// the file is the one of the saved accounts, so it is written as they are: for its owner alone.
QVariant Value(const QString& key) { return CUserRegistry().Settings().value(ProfileKey(key)); }

void SetValue(const QString& key, const QVariant& value) { CUserRegistry().Settings().setValue(ProfileKey(key), value); }

} // namespace SkinProfile
