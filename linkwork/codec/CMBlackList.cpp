/*
 * Reads and writes BlackInf_s through one three-entry table, tags 176 to 178, which keeps both
 * directions in step.
 */
#include "CMBlackList.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<BlackInf_s> kBlackList[] = {
    I(176, &BlackInf_s::BlackID), T(177, &BlackInf_s::BlackNum), T(178, &BlackInf_s::Remark)
};

} // namespace

void CMBlackList::ReadBlackList(CSafeMemFile& file, BlackInf_s& record)
{
    Read(file, record, kBlackList);
}

void CMBlackList::WriteBlackList(CSafeMemFile& file, const BlackInf_s& record)
{
    Write(file, record, kBlackList);
}
