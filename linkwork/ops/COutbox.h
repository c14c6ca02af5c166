#pragma once
// The outbox: a one-second timer on the user-interface thread that uploads queued faxes
// (RecType 1 with the upload flag, bit 2 of SubType), one per tick, each followed by a database
// synchronisation request; it stops itself after a tick that had nothing to upload.
//
// A fax is never reported sent when it was not: its upload flag is cleared only once the file's
// packets and its record (opcode 143) have all been written to the connection. An upload whose
// frames were dropped on the way (the connection closed) keeps the flag and goes again later; a
// fax whose stored file is missing or cannot be deciphered goes to the failed folder with a
// status text instead of being announced without its file, while one held back by local trouble
// (no room for its plain copy, memory) stays queued and is tried again at the next tick; the user
// hears once that it waits for room. An upload that was written is never sent again: should the
// database refuse its cleared flag, the flag is kept (CKeptWrites) and the outbox waits, asking
// the server for nothing, until the database takes it. The kept flag outlives the program in the
// user's reserve file; without that file (no room to make it) nothing goes up.
//
// Whether the server may have a fax is a state of that fax, kept in its row: handed
// (SUBTYPE_HANDED) from before the first byte of its upload leaves until the server's word about
// it comes. Only the frames still queued are followed here: dropped unwritten, the fax was not
// handed after all.
#include "Records.h"

class COutbox
{
public:
    static constexpr unsigned int TICK_MS = 1000;
    static constexpr int UPLOAD_FLAG = 4;

    // Arms the timer unless it runs already, the connection is not up or the user works offline.
    static void StartSending();
    // Stops the timer; an upload still on its way is settled later.
    static void StopSending();
    // The end of the traffic, once the send thread has stopped and the connection is closed:
    // stops the timer and settles the last upload, whose fate is final then.
    static void EndSending();
    static bool IsRunning();
    // The timer's id; 0 while the outbox is idle.
    static unsigned int TimerID();
    // The one answer to what became of a fax's upload, read from its row (with what is kept for
    // it): handed to the server (SUBTYPE_HANDED, named before its first byte leaves) and the
    // server's word about it not come. The server may have it then: it is neither uploaded again
    // nor cancelled here, and a reply about it is this row's.
    static bool AwaitsWord(const Record_s& row);
    // Still to go up: its upload flag set and not handed. No reply of the server is about it.
    static bool IsQueued(const Record_s& row);
    // Settles the upload whose frames were queued on an earlier tick by their fate: written whole,
    // the fax waits for the server's word; dropped unwritten, it was not handed and goes again.
    // True while its frames are still queued.
    static bool SettlePending();

private:
    static void Tick();
};
