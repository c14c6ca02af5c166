/*
 * Queues the FooterID of the public templates in the local table as request 182.
 */
#include "COPFooter.h"

#include "CDBFooter.h"
#include "OpQueue.h"

#include <vector>

void COPFooter::SendFooter()
{
    std::vector<FooterListInf_s> footers;
    CDBFooter::GetFooters(footers, QUERY_PUBLIC);
    QueueKeys(182, footers, &FooterListInf_s::FooterID);
}
