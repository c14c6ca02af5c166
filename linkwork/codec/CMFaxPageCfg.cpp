/*
 * Reads and writes FaxPageCfg_s through one table for both directions.
 */
#include "CMFaxPageCfg.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Tags 245 to 249; the next number, 250, is already the first tag of AdvInf_s.
const Field<FaxPageCfg_s> kFaxPageCfg[] = {
    I(245, &FaxPageCfg_s::UserID), D(246, &FaxPageCfg_s::TotalPage), I(247, &FaxPageCfg_s::SentPage),
    T(248, &FaxPageCfg_s::Remark), T(249, &FaxPageCfg_s::Data)
};

} // namespace

void CMFaxPageCfg::ReadFaxPageCfg(CSafeMemFile& file, FaxPageCfg_s& record)
{
    Read(file, record, kFaxPageCfg);
}

void CMFaxPageCfg::WriteFaxPageCfg(CSafeMemFile& file, const FaxPageCfg_s& record)
{
    Write(file, record, kFaxPageCfg);
}
