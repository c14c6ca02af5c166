/*
 * Reads and writes AdvInf_s through one table of tags 250 to 254. Despite their names, ReadAudit
 * and WriteAudit here don't take Audit_s.
 */
#include "CMAdv.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<AdvInf_s> kAdv[] = {
    I(250, &AdvInf_s::ID), I(251, &AdvInf_s::Type), T(252, &AdvInf_s::Content),
    T(253, &AdvInf_s::Remark), T(254, &AdvInf_s::Data)
};

} // namespace

void CMAdv::ReadAudit(CSafeMemFile& file, AdvInf_s& record)
{
    Read(file, record, kAdv);
}

void CMAdv::WriteAudit(CSafeMemFile& file, const AdvInf_s& record)
{
    Write(file, record, kAdv);
}
