#pragma once
// Which local record a server reply about a fax this client uploaded is about: the server's id
// (144), the fax's state (145), the end of its sending (148), the result of its approval (154,
// 155) and a record of it the server hands over (the history).
//
// The server names the record by the local RecID the upload carried (143). A RecID is only this
// database's: another database of the same user (a fresh one numbers from 1 again) has records
// of the same ids, and the server hands a reply meant for an upload from there to whichever
// connection of the user is up. A RecID alone therefore names nothing; with it, the record must
// match what else the reply carries of the upload:
// - the server's id: a record that has one is named only with that id, which settles it. 144 and
//   every record the server hands over carry it; 145 carries none.
// - else the record must be an upload of this client (RecType 1) and, without the server's id
//   yet, one handed to the server and waiting for its word (COutbox::AwaitsWord): its upload may
//   still be on its way, since the server may answer before the outbox settled it. A fax still
//   queued has not reached the server, so no reply is about it: a foreign id would keep it from
//   ever going up, a foreign end would show it sent. Nor is one the server's word settled already
//   (filed as not sent, cancelled here).
// - and a record without a server id yet (its 144 never came, or was not stored) is named only
//   with the time-stamped name of the file it uploaded, which the server echoes in tag 21 of every
//   record it hands over. The end of sending (148) need not carry it: it is compared when it does.
//   144 and 145 carry none.
// What the wire cannot tell apart: a 144 for another database's upload whose RecID is that of an
// upload of this one that has gone up and has no server id yet, and a 145 for one whose RecID is
// that of an upload here the server has not finished (145 never moves a finished fax). A fax
// still queued, one with its id (144) and a finished one (145) are never taken for another.
#include "Records.h"

#include <QString>

#include <optional>

struct UploadReply
{
    // The reply, for the log (null: a reply that names no record here is nothing to say: a
    // history record of a fax that went up from elsewhere).
    const char* what = nullptr;
    int recId = 0;
    std::optional<int> faxId;             // the server's id, when the reply carries one
    std::optional<QString> uploadedName;  // the uploaded file's name, when the reply carries it
};

enum class UploadRow {
    FOUND,
    NONE,     // no record of this client is the reply's upload; logged when the reply has a name
    UNREAD,   // the record with the RecID could not be read now
};

// Reads the record the reply is about into row (left untouched unless FOUND), as every reader
// gets it (with what is kept for it).
UploadRow FindUploadRow(const UploadReply& reply, Record_s& row);
