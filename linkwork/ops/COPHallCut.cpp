/*
 * Cuts share the copy's request body and filing; only opcode 167 differs.
 */
#include "COPHallCut.h"

#include "COPHallCopy.h"

void COPHallCut::SendCutReq(std::vector<int>& faxIds)
{
    COPHallCopy::SendHallReq(167, faxIds);
}

void COPHallCut::ReceiveFax(Packet* packet)
{
    COPHallCopy::ReceiveFax(packet);
}
