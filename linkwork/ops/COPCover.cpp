#include "COPCover.h"

#include "CDBCover.h"
#include "OpQueue.h"

#include <vector>

void COPCover::SendCover()
{
    std::vector<CoverListInf_s> covers;
    CDBCover::GetCovers(covers, QUERY_PUBLIC);
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(covers.size()));
    for (const CoverListInf_s& cover : covers)
        body.WriteUInt32(static_cast<unsigned int>(cover.CoverID));
    QueueRequest(183, body);
}
