/*
 * Carries an OrgInf_s as tags 128 to 131; a tag missing on reading leaves its field as the caller
 * set it.
 */
#include "CMOrgInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<OrgInf_s> kOrgInf[] = {
    I(128, &OrgInf_s::OrgID), T(129, &OrgInf_s::OrgTree), T(130, &OrgInf_s::OrgName),
    T(131, &OrgInf_s::Remark)
};

} // namespace

void CMOrgInf::ReadOrgInf(CSafeMemFile& file, OrgInf_s& record)
{
    Read(file, record, kOrgInf);
}

void CMOrgInf::WriteOrgInf(CSafeMemFile& file, const OrgInf_s& record)
{
    Write(file, record, kOrgInf);
}
