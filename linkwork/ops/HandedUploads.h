#pragma once
// The faxes handed to the server whose word about them has not come (COutbox::AwaitsWord), as
// their rows hold them across connections and runs. After every accepted log-on the client
// settles them by itself from the server's history of their days: the history takes each fax the
// server has in the row that uploaded it (by its RecID and the name of its stored file, see
// UploadReply), with the server's id and state. The history has no end of its own: the answer to
// the server time request sent right behind it comes after all of it. Then a fax that was handed
// when the history was asked, and is still handed, is one the server does not have: it is filed
// as not sent (folder 20, "14"), where 重发 sends it, and the user is told once which fax it is.
// A fax handed again meanwhile (its frames dropped, then uploaded anew) is not among them; a
// connection that ends before that answer settles nothing, and the next log-on asks again.
#include <cstdint>

class HandedUploads
{
public:
    // After every accepted log-on: asks the server for the history of the handed faxes' days.
    static void AskServer();
    // An answer to the server time request came (one call for each, in order).
    static void ServerTimeCame();
    // The outbox hands the fax again: the history asked before does not settle it.
    static void HandingAgain(int recId);
};
