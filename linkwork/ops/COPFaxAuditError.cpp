/*
 * Packs a fax id and two step numbers into one request body and queues it through AskFor.
 */
#include "COPFaxAuditError.h"

#include "OpQueue.h"

void COPFaxAuditError::SendAuditError(unsigned int faxId, int stepNum, int badgeStepNum, WndHandle asker,
                                      unsigned int lostMessage)
{
    if (faxId == 0)
        return;
    CSafeMemFile body(512);
    body.WriteUInt32(faxId);
    // Steps travel as decimal text, 12 as "12", unlike the binary id.
    body.WriteString(QString::number(stepNum));
    body.WriteString(QString::number(badgeStepNum));
    AskFor(OP_AUDITCHECK, body, asker, lostMessage);
}
