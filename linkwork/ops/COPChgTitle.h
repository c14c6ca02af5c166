#pragma once
// A fax's new subject for the server (opcode 171 out: uint32 server fax id, string subject).
#include <QString>

class COPChgTitle
{
public:
    static void SendChgReq(int faxId, const QString& title);
};
