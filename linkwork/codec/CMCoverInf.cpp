/*
 * Reads and writes CoverListInf_s through one table, tags 224 to 229; a new member needs an entry
 * there to take part in either direction.
 */
#include "CMCoverInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<CoverListInf_s> kCoverInf[] = {
    I(224, &CoverListInf_s::CoverID), T(225, &CoverListInf_s::CoverName),
    T(226, &CoverListInf_s::CoverSubject), T(227, &CoverListInf_s::CoverPath),
    T(228, &CoverListInf_s::Type), T(229, &CoverListInf_s::Remark)
};

} // namespace

void CMCoverInf::ReadCoverInf(CSafeMemFile& file, CoverListInf_s& record)
{
    Read(file, record, kCoverInf);
}

void CMCoverInf::WriteCoverInf(CSafeMemFile& file, const CoverListInf_s& record)
{
    Write(file, record, kCoverInf);
}
