#include "COPFlashFile.h"

#include "OpQueue.h"

void COPFlashFile::SendFetchList()
{
    QueueRequest(160);
}

void COPFlashFile::FetchFlash(unsigned int id)
{
    CSafeMemFile body(512);
    body.WriteUInt16(static_cast<unsigned short>(id));
    QueueRequest(161, body);
}
