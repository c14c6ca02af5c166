#pragma once
// The two answers to a fax the user submitted for approval (opcodes 154 and 155) share their
// steps: the user's own copy (the local record that uploaded the fax, FindUploadRow) is
// refiled, then the server's copy with its file is filed by its row, which tells the message
// callback and the main window.
#include "ServerFaxFiling.h"

class Packet;

struct ApprovalResult
{
    int ownFolder;           // where the user's copy goes
    const char* ownStatus;
    bool moveFromAnyFolder;  // false: a copy already in the outbox or sent folders stays
    ServerFaxFiling copy;    // how the server's copy is filed
};

void HandleApprovalResult(Packet* packet, const ApprovalResult& result);
