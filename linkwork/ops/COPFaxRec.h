#pragma once
// The answer to a server request for the local fax records (opcode 140 out: byte 1 on failure;
// byte 0, uint32 count and the records on success). Nothing in the client calls it, and an
// incoming 140 is ignored.
#include "Records.h"

#include <vector>

class CClientSocket;
class Packet;

class COPFaxRec
{
public:
    static void GetFaxRecInfByID(CClientSocket* socket, Packet* request);

private:
    static void SendGetFailed(CClientSocket* socket, int code);
    static void SendGetSuccess(CClientSocket* socket, const std::vector<Record_s>& records);
};
