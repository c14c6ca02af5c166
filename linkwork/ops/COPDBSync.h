#pragma once
// The database synchronisation that follows every log-on: the list requests the user's
// permissions allow (and the local deletes of the lists they do not), the property, settings
// and seal requests, the synchronisation text itself (opcode 139) and the channel states (189).
#include <string>

class COPDBSync
{
public:
    // sync is the marker of the server's last synchronisation reply, multibyte; each request may
    // empty it (when the local list it concerns is as good as empty), and the requests after it
    // then carry the emptied text.
    static void SendDBSync(std::string& sync);
};

// The marker kept with the user's preferences, multibyte. A marker that cannot be written in the
// wire code page is as good as none: everything is asked for.
std::string DBSyncMarker();

// A list that follows the marker was not stored: the marker is forgotten, so that the next
// synchronisation asks for everything, and the one the server gives at the end of this
// synchronisation (139) is not taken either.
void ForgetDBSyncMarker();
// Whether the marker the server gives now (139) may be kept: false for the first after
// ForgetDBSyncMarker within one synchronisation.
bool TakesDBSyncMarker();
// A synchronisation starts (or a new connection, whose log-on starts one): a marker forgotten
// before is empty already, and the one the server gives next may be kept.
void StartDBSyncRound();

// The property request (opcode 190); with fewer than two property categories stored the text is
// emptied first.
void SendGetProp(std::string& sync);
