/*
 * Packs a fax id and its new subject into one queued request.
 */
#include "COPChgTitle.h"

#include "OpQueue.h"

void COPChgTitle::SendChgReq(int faxId, const QString& title)
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(faxId));
    body.WriteString(title);
    QueueRequest(171, body);
}
