#pragma once
// What the server's fax messages share (arrivals, approval requests and results, orders, hall
// faxes, the history): a 16-byte hash naming the file the server sent just before in parts
// (opcode 132), then the fax's record; and how a record the server sends becomes a new local
// record that the client's list and folder tree show.
#include "Records.h"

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
};

// Reads the message. A body that holds no whole hash and record (cut short, or a tag of unknown
// kind) gives false: a record made of zeros must not be stored.
bool ReadServerFax(Packet* packet, ServerFax& fax);

// Adds the record (it gets a new RecID), then the folder count of its folder and the
// insert-record callback. False, with no callback, when nothing was written.
bool AddShownRecord(Record_s& record);
