#pragma once
// The database password is an installation setting, not a constant in the code, so that an
// installation can choose its own. Every program that opens a user's database (the library and
// the maintenance tool) reads it here. It is handed to the engine only through its key call:
// never put it into statement text, messages or logs.
#include <QByteArray>
#include <QString>

namespace DaoSettings {

// "<data folder>/Database.ini": group [Database], key Password.
QString SettingsFile();

// The password as bytes for the key call; the default when the file or the key is missing
// or the value is empty.
QByteArray DatabasePassword();

} // namespace DaoSettings
