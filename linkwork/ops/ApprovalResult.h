#pragma once
// The two answers to a fax the user submitted for approval (opcodes 154 and 155) share their
// steps: the user's own copy (the local record with the server record's RecID) is refiled, the
// server's copy with its file is added, the message callback and the main window are told.
class Packet;

struct ApprovalResult
{
    int ownFolder;           // where the user's copy goes
    const char* ownStatus;
    bool moveFromAnyFolder;  // false: a copy already in the outbox or sent folders stays
    int copyFolder;          // where the server's copy is filed
    const char* copyStatus;
    int notifyCode;          // of the message callback
    unsigned int faxText;    // status text for a fax
    unsigned int voiceText;  // for a voice message
};

void HandleApprovalResult(Packet* packet, const ApprovalResult& result);
