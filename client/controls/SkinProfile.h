#pragma once
// The application profile behind the skin's settings: the program's own sub-key (its application
// name) of the current user's key "Software/ToviFaxC", kept in the user's registry file
// ("<config>/ToviFaxC/Registry.ini", CUserRegistry: readable by its owner alone).
#include <QString>
#include <QVariant>

namespace SkinProfile {

inline constexpr const char* kBaseColorKey = "Settings/SystemColor/clrBase";

QVariant Value(const QString& key);
void SetValue(const QString& key, const QVariant& value);

} // namespace SkinProfile
