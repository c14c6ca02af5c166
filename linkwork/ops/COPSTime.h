#pragma once
// The server time request (opcode 165); the reply is handled by the connection.
class COPSTime
{
public:
    static void SendReqTime();
};
