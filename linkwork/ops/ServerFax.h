#pragma once
// What the server's fax messages share (arrivals, approval requests and results, orders, hall
// faxes, the history): a 16-byte hash naming the file the server sent just before in parts
// (opcode 132), then the fax's record; and how a record the server sends becomes a local record
// that the client's list and folder tree show.
#include "COPFaxFile.h"
#include "Records.h"
#include "UploadReply.h"

#include <QString>

class CPartFile;
class Packet;

struct ServerFax
{
    // The record, its StorePath the full path of the file received under the hash (empty when
    // no file was). When the file sent under the hash could not be stored, the record carries
    // SUBTYPE_PAGES_NOT_STORED.
    Record_s record;
    // The registered part file the hash names, or null; the handler releases it when done.
    CPartFile* file = nullptr;
    // Where and why the file could not be stored, when the record carries SUBTYPE_PAGES_NOT_STORED.
    COPFaxFile::LostFile lost;
    // The name of the stored file as the record came (its StorePath, before the received file's
    // path took its place): of a fax this client uploaded, the name its own file had then.
    QString uploadedName;
};

// Reads the message. A body that holds no whole hash and record (cut short, or a tag of unknown
// kind) gives false: a record made of zeros must not be stored.
bool ReadServerFax(Packet* packet, ServerFax& fax);

// The list and the folder tree follow a record written (in place of held when given): the
// remove-record callback with held, the folder counts (held's folder first when it was another),
// then the insert-record callback. A caller that writes several records as one shows them only
// once all are stored.
void ShowWrittenRecord(const Record_s& record, const Record_s* held);
// Adds the record (it gets a new RecID) and shows it; false, with no callback, when nothing was
// written.
bool AddShownRecord(Record_s& record);

// What the server's record names of the upload it describes, should this client have made it: the
// RecID, the server id and the name of the file the upload carried (FindUploadRow). Never
// subject, numbers or times.
UploadReply UploadReplyOf(const ServerFax& fax, const char* what);

// Whether the record names its pages: a file, which the disk took.
bool HasPages(const Record_s& record);
