#pragma once
// The current user's own keys (saved accounts and the like): an INI file in the user's
// configuration folder ("<config>/ToviFaxC/Registry.ini") that only the user can read. Keys are
// paths such as "Software/ToviFaxC/UserInfo/<name>/UsrAccount".
#include <QSettings>
#include <QString>

class CUserRegistry {
public:
    CUserRegistry();
    // Writes what changed and keeps the file readable by its owner alone.
    ~CUserRegistry();
    CUserRegistry(const CUserRegistry&) = delete;
    CUserRegistry& operator=(const CUserRegistry&) = delete;

    QSettings& Settings() { return m_settings; }
    // Writes now; false when the file could not be written.
    bool Sync();

    // A name as one key level: '/', '\\' and '%' cannot stand in a key name and are escaped.
    static QString EncodeKeyName(const QString& name);

private:
    QSettings m_settings;
};
