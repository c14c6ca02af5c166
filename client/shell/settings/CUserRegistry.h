#pragma once
// The current user's own keys (saved accounts and the like): an INI file in the user's
// configuration folder ("<config>/ToviFaxC/Registry.ini", where QSettings keeps the user's INI
// files) that only the user can read. Keys are paths such as
// "Software/ToviFaxC/UserInfo/<name>/UsrAccount". Changes are written by Sync(), whole or not at
// all.
#include "CheckedSettings.h"

#include <QString>

class CUserRegistry {
public:
    CUserRegistry();
    CUserRegistry(const CUserRegistry&) = delete;
    CUserRegistry& operator=(const CUserRegistry&) = delete;

    CheckedSettings& Settings() { return m_settings; }
    // Writes the changes, the file and its folder readable by their owner alone. False, the file
    // as it was and the reason in reason when given, when they could not be written.
    bool Sync(QString* reason = nullptr);

    // Where QSettings keeps the user's INI file of that name: the files of earlier versions, and
    // a folder a test or an administrator set for it, are found where they are.
    static QString FilePath();

    // A name as one key level: '/', '\\' and '%' cannot stand in a key name and are escaped.
    static QString EncodeKeyName(const QString& name);

private:
    CheckedSettings m_settings;
};
