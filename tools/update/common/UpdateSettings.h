#pragma once
// The settings of the update programs. The publisher's key is pinned in "UpdateKey.pub" beside the
// programs (installed read-only with them, so an update list or a package cannot change it); the
// other values come from the client's Preferences.ini in the data folder, read and never written.
#include <QString>

namespace UpdateSettings {

constexpr int kDefaultUpdatePort = 61189;
constexpr int kDefaultMaxSizeMB = 512;

// "<program folder>/UpdateKey.pub".
QString PublicKeyPath(const QString& programDir);
// The client's settings file (the data folder's Preferences.ini).
QString PreferencesPath();

// [Server] Address: the fax server, whose update service Freshen asks; empty when not set.
QString ServerAddress();
// [Server] UDPPort, the update service's port (61189 when unset or unusable).
int UpdatePort();
// [Update] MaxSizeMB: the largest package accepted, in bytes (512 MB when unset or not above 0).
qint64 MaxPayloadSize();

} // namespace UpdateSettings
