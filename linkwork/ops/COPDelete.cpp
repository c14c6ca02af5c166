/*
 * Queues the deletion of a fax after checking its status against a fixed list.
 */
#include "COPDelete.h"

#include "CMFaxRec.h"
#include "OpQueue.h"

#include <QStringList>

void COPDelete::SendDelete(const Record_s& record, const UserInfo_s& user)
{
    static const QStringList deletable = {QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("11"),
                                          QStringLiteral("14"), QStringLiteral("13")};
    // Any other status ends here without a request, and the caller is not told.
    if (!deletable.contains(record.Status))
        return;
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(user.SUserID));
    CMFaxRec::WriteFaxRec(body, record);
    QueueRequest(163, body);
}
