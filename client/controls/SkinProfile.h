#pragma once
// The application profile behind the skin's settings: the program's user settings in INI form,
// named by the organisation and application names the program sets at start-up.
#include <QString>
#include <QVariant>

namespace SkinProfile {

inline constexpr const char* kBaseColorKey = "Settings/SystemColor/clrBase";

QVariant Value(const QString& key);
void SetValue(const QString& key, const QVariant& value);

} // namespace SkinProfile
