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
    // Whether the record's upload is on its way: its frames were queued and its fate is not
    // settled yet, so it still has its upload flag although the server may answer it already.
    static bool IsOnItsWay(int recId);
    // Whether the server may be taking the record's upload while it has not answered it: the upload
    // is in flight, or went out whole on the connection still up, by which the server's id for it
    // (or word that it was not taken) is still to come. A fax without a server id is not cancelled
    // here meanwhile: the server would send a fax the list shows as cancelled.
    static bool MayBeTaking(int recId);

private:
    static void Tick();
    // Settles the upload whose frames were queued on an earlier tick: true while it is still on
    // its way.
    static bool SettlePending();
};
