// Arbitrary bytes as the tag record of a received body, read by every record reader. Each record
// read is written again, and what is written must be a well-formed tag record of the codec's
// count that reads back without complaint. Any read outside the input, any leak and any broken
// invariant is a finding.
#include "CMAdv.h"
#include "CMAudit.h"
#include "CMBadgeInf.h"
#include "CMBlackList.h"
#include "CMChannelCfg.h"
#include "CMCodeInf.h"
#include "CMContactInf.h"
#include "CMCoverInf.h"
#include "CMFaxPageCfg.h"
#include "CMFaxRec.h"
#include "CMFooterInf.h"
#include "CMGlobalCfg.h"
#include "CMOrgInf.h"
#include "CMProp.h"
#include "CMSealHis.h"
#include "CMUsrInf.h"
#include "CSafeMemFile.h"
#include "CTag.h"
#include "FuzzCheck.h"
#include "ReadChStatus.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The written record holds exactly count tags and nothing else.
void checkWellFormed(CSafeMemFile& written, unsigned int count)
{
    std::vector<unsigned char> bytes(written.GetLength());
    written.Seek(0, 0);
    written.Read(bytes.data(), static_cast<unsigned int>(bytes.size()));
    CSafeMemFile in(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
    check(in.ReadUInt16() == count);
    for (unsigned int i = 0; i < count; ++i) {
        CTag tag(&in);
        check(tag.GetTagID() != 0 && (tag.IsInt() || tag.IsStr()));
    }
    check(in.GetPosition() == in.GetLength());
}

template <typename R>
void exercise(const uint8_t* data, size_t size, void (*read)(CSafeMemFile&, R&),
              void (*write)(CSafeMemFile&, const R&), unsigned int count)
{
    CSafeMemFile in(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), 0);
    R record;
    read(in, record);
    check(in.GetPosition() <= in.GetLength());
    if (write == nullptr)
        return;
    CSafeMemFile out(512);
    write(out, record);
    checkWellFormed(out, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exercise<Record_s>(data, size, CMFaxRec::ReadFaxRec, CMFaxRec::WriteFaxRec, 44);
    exercise<UserInfo_s>(data, size, CMUsrInf::ReadUsrInf, CMUsrInf::WriteUsrInf, 29);
    exercise<ContactInfo_s>(data, size, CMContactInf::ReadContactInf, CMContactInf::WriteContactInf, 20);
    exercise<Audit_s>(data, size, CMAudit::ReadAudit, CMAudit::WriteAudit, 12);
    exercise<ChannelConfig_s>(data, size, CMChannelCfg::ReadAudit, CMChannelCfg::WriteAudit, 13);
    exercise<GlobalCfg_s>(data, size, CMGlobalCfg::ReadGlobalCfg, CMGlobalCfg::WriteGlobalCfg, 3);
    exercise<Property_s>(data, size, CMProp::ReadProp, CMProp::WriteProp, 12);
    exercise<SealHis_s>(data, size, CMSealHis::ReadSealHis, CMSealHis::WriteSealHis, 6);
    exercise<AdvInf_s>(data, size, CMAdv::ReadAudit, CMAdv::WriteAudit, 5);
    exercise<BadgeList_s>(data, size, CMBadgeInf::ReadBadgeInf, CMBadgeInf::WriteBadgeInf, 5);
    exercise<BlackInf_s>(data, size, CMBlackList::ReadBlackList, CMBlackList::WriteBlackList, 3);
    exercise<InternalCode_s>(data, size, CMCodeInf::ReadInternalInf, CMCodeInf::WriteInternalInf, 5);
    exercise<InternationalCode_s>(data, size, CMCodeInf::ReadInternationalInf, CMCodeInf::WriteInternationalInf, 4);
    exercise<CoverListInf_s>(data, size, CMCoverInf::ReadCoverInf, CMCoverInf::WriteCoverInf, 6);
    exercise<FooterListInf_s>(data, size, CMFooterInf::ReadFooterInf, CMFooterInf::WriteFooterInf, 6);
    exercise<FaxPageCfg_s>(data, size, CMFaxPageCfg::ReadFaxPageCfg, CMFaxPageCfg::WriteFaxPageCfg, 5);
    exercise<OrgInf_s>(data, size, CMOrgInf::ReadOrgInf, CMOrgInf::WriteOrgInf, 4);
    exercise<ChStatus_s>(data, size, ReadChStatus, nullptr, 0);
    return 0;
}
