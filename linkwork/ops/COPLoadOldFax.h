#pragma once
// The history of a past period (opcode 157 out, with the server fax ids the client already
// holds) and the old faxes the server answers with, one message each: received (158), sent
// (159), not sent (164), and the steps of approval flows (176 to 181). Each is filed in the folder
// that fits, in place of the record held of the same fax, and shown through the record callbacks.
#include "WndMessages.h"

#include <string>

class Packet;

class COPLoadOldFax
{
public:
    // The history comes as one message per fax and no end of its own: the request is followed by
    // a time request, whose answer comes after all of it. asker (0: none) is sent lostMessage
    // should the connection end before that answer.
    static void SendReq(std::string& from, std::string& to, unsigned int userId, WndHandle asker = 0,
                        unsigned int lostMessage = 0);

    static void ReceiveRecFax(Packet* packet);
    static void ReceiveSendFax(Packet* packet);
    static void ReceiveSendUnFax(Packet* packet);
    static void ReceiveAuditReq(Packet* packet);
    static void ReceiveAuditAgree(Packet* packet);
    static void ReceiveAuditDegree(Packet* packet);
    static void ReceiveAuditFinished(Packet* packet);
    static void ReceiveAuditWait(Packet* packet);
    static void ReceiveAuditPass(Packet* packet);
};
