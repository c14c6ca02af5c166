#pragma once
// The history of a past period (opcode 157 out, with the server fax ids the client already
// holds) and the old faxes the server answers with, one message each: received (158), sent
// (159), not sent (164), and the steps of approval flows (176 to 181). Each is stored as a new
// local record in the folder that fits and shown through the record callbacks.
#include <functional>
#include <string>

class Packet;
struct Record_s;

class COPLoadOldFax
{
public:
    static void SendReq(std::string& from, std::string& to, unsigned int userId);

    static void ReceiveRecFax(Packet* packet);
    static void ReceiveSendFax(Packet* packet);
    static void ReceiveSendUnFax(Packet* packet);
    static void ReceiveAuditReq(Packet* packet);
    static void ReceiveAuditAgree(Packet* packet);
    static void ReceiveAuditDegree(Packet* packet);
    static void ReceiveAuditFinished(Packet* packet);
    static void ReceiveAuditWait(Packet* packet);
    static void ReceiveAuditPass(Packet* packet);

private:
    // The steps every handler shares: the record read with its file, the handler's own fields
    // set, stored and shown, the file released.
    static void ReceiveOne(Packet* packet, const std::function<void(Record_s&)>& file);
    // A step of an approval flow: folder, state, RecType and the SubType bits cleared (the read
    // flag always).
    static void ReceiveAuditStep(Packet* packet, int folderId, const char* status, int recType, int clearedBits);
};
