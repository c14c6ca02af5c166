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

void SetValue(const QString& key, const QVariant& value)
{
    // A colour that cannot be kept is still shown for this run; the file stays as it was.
    CUserRegistry registry;
    registry.Settings().setValue(ProfileKey(key), value);
    QString reason;
    if (!registry.Sync(&reason))
        qWarning("The skin setting %s cannot be saved to %s: %s", qUtf8Printable(key),
                 qUtf8Printable(registry.Settings().filePath()), qUtf8Printable(reason));
}

} // namespace SkinProfile
