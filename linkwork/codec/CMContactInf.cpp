/*
 * Reads and writes ContactInfo_s through one table that both directions share, so the two can't
 * disagree on a tag.
 */
#include "CMContactInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Tags run from 80 to 98, then jump to 100 for Groups. Number 99 has no entry, so a tag can't be
// worked out from an entry's position: Groups is the twentieth entry, yet 80 + 19 is 99.
const Field<ContactInfo_s> kContactInf[] = {
    I(80, &ContactInfo_s::PublicContactID), T(81, &ContactInfo_s::SName),
    T(82, &ContactInfo_s::Department), T(83, &ContactInfo_s::SPosition),
    T(84, &ContactInfo_s::Company), T(85, &ContactInfo_s::Address), T(86, &ContactInfo_s::FaxTel),
    T(87, &ContactInfo_s::FaxExt), T(88, &ContactInfo_s::OfficeTel), T(89, &ContactInfo_s::OfficeExt),
    T(90, &ContactInfo_s::MobileTel), T(91, &ContactInfo_s::Email), T(92, &ContactInfo_s::MSN),
    T(93, &ContactInfo_s::QQ), T(94, &ContactInfo_s::Website), T(95, &ContactInfo_s::Province),
    T(96, &ContactInfo_s::City), T(97, &ContactInfo_s::SSection), T(98, &ContactInfo_s::Remark),
    T(100, &ContactInfo_s::Groups)
};

} // namespace

void CMContactInf::ReadContactInf(CSafeMemFile& file, ContactInfo_s& record)
{
    Read(file, record, kContactInf);
}

void CMContactInf::WriteContactInf(CSafeMemFile& file, const ContactInfo_s& record)
{
    Write(file, record, kContactInf);
}
