/*
 * Loads the public cover pages and hands their CoverID values to QueueKeys.
 */
#include "COPCover.h"

#include "CDBCover.h"
#include "OpQueue.h"

#include <vector>

void COPCover::SendCover()
{
    std::vector<CoverListInf_s> covers;
    CDBCover::GetCovers(covers, QUERY_PUBLIC);
    QueueKeys(183, covers, &CoverListInf_s::CoverID);
}
