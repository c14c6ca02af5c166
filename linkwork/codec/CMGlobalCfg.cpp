/*
 * Carries three flags of a GlobalCfg_s as integer tags, written as 0 or 1; on reading, any nonzero
 * integer counts as true.
 */
#include "CMGlobalCfg.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<GlobalCfg_s> kGlobalCfg[] = {
    F(33, &GlobalCfg_s::HideCC), F(34, &GlobalCfg_s::CheckExpLast), F(35, &GlobalCfg_s::BadgeExpLast)
};

} // namespace

void CMGlobalCfg::ReadGlobalCfg(CSafeMemFile& file, GlobalCfg_s& record)
{
    Read(file, record, kGlobalCfg);
}

void CMGlobalCfg::WriteGlobalCfg(CSafeMemFile& file, const GlobalCfg_s& record)
{
    Write(file, record, kGlobalCfg);
}
