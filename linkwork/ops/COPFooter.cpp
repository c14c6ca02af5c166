#include "COPFooter.h"

#include "CDBFooter.h"
#include "OpQueue.h"

#include <vector>

void COPFooter::SendFooter()
{
    std::vector<FooterListInf_s> footers;
    CDBFooter::GetFooters(footers, QUERY_PUBLIC);
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(footers.size()));
    for (const FooterListInf_s& footer : footers)
        body.WriteUInt32(static_cast<unsigned int>(footer.FooterID));
    QueueRequest(182, body);
}
