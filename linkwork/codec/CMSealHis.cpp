/*
 * Carries a SealHis_s as tags 213 to 218; its two integers are sign-extended on writing and cut to
 * their low 32 bits on reading.
 */
#include "CMSealHis.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<SealHis_s> kSealHis[] = {
    IS(213, &SealHis_s::HisID), IS(214, &SealHis_s::FaxID), T(215, &SealHis_s::UserBadge),
    T(216, &SealHis_s::Kind), T(217, &SealHis_s::Remark), T(218, &SealHis_s::Data)
};

} // namespace

void CMSealHis::ReadSealHis(CSafeMemFile& file, SealHis_s& record)
{
    Read(file, record, kSealHis);
}

void CMSealHis::WriteSealHis(CSafeMemFile& file, const SealHis_s& record)
{
    Write(file, record, kSealHis);
}
