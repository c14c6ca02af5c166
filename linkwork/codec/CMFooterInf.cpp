/*
 * Carries a FooterListInf_s as tags 234 to 239, with one table serving both directions.
 */
#include "CMFooterInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Ids are held in an unsigned char, so a new row cannot go beyond 255.
const Field<FooterListInf_s> kFooterInf[] = {
    I(234, &FooterListInf_s::FooterID), T(235, &FooterListInf_s::FooterName),
    T(236, &FooterListInf_s::FooterSubject), T(237, &FooterListInf_s::FooterPath),
    T(238, &FooterListInf_s::Type), T(239, &FooterListInf_s::Remark)
};

} // namespace

void CMFooterInf::ReadFooterInf(CSafeMemFile& file, FooterListInf_s& record)
{
    Read(file, record, kFooterInf);
}

void CMFooterInf::WriteFooterInf(CSafeMemFile& file, const FooterListInf_s& record)
{
    Write(file, record, kFooterInf);
}
