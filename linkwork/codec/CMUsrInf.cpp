/*
 * Carries a UserInfo_s as tags and lets a receiver test for one beforehand. HasUsrInf belongs
 * before ReadUsrInf at the same position, since the read consumes the record.
 */
#include "CMUsrInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<UserInfo_s> kUsrInf[] = {
    I(48, &UserInfo_s::SUserID), T(49, &UserInfo_s::LoginID), T(50, &UserInfo_s::SPassWord),
    T(51, &UserInfo_s::SUserName), I(52, &UserInfo_s::OrgID), T(53, &UserInfo_s::SPosition),
    T(54, &UserInfo_s::FaxTel), T(55, &UserInfo_s::FaxExt), T(56, &UserInfo_s::OfficeTel),
    T(57, &UserInfo_s::OfficeExt), T(58, &UserInfo_s::MobileTel), T(59, &UserInfo_s::Permission),
    T(60, &UserInfo_s::Email), F(61, &UserInfo_s::FaxToEMail), T(62, &UserInfo_s::MSN),
    T(63, &UserInfo_s::QQ), T(64, &UserInfo_s::BadgeList), T(65, &UserInfo_s::CC),
    T(75, &UserInfo_s::SendCC), I(66, &UserInfo_s::PersonalChannel), T(67, &UserInfo_s::CheckExp),
    T(68, &UserInfo_s::BadgeExp), T(69, &UserInfo_s::Province), T(70, &UserInfo_s::City),
    T(71, &UserInfo_s::SSection), F(72, &UserInfo_s::DefaultNum), F(76, &UserInfo_s::Enable),
    T(73, &UserInfo_s::Remark), T(77, &UserInfo_s::Groups)
};

} // namespace

void CMUsrInf::ReadUsrInf(CSafeMemFile& file, UserInfo_s& record)
{
    Read(file, record, kUsrInf);
}

void CMUsrInf::WriteUsrInf(CSafeMemFile& file, const UserInfo_s& record)
{
    Write(file, record, kUsrInf);
}

bool CMUsrInf::HasUsrInf(CSafeMemFile& file)
{
    // Fits has also made sure that the two count bytes are there for the read below.
    if (!Fits(file))
        return false;
    const unsigned int start = file.GetPosition();
    const unsigned int tags = file.ReadUInt16();
    // Going back to the count matters: a following ReadUsrInf would otherwise take the first tag's
    // id and kind bytes for it.
    file.Seek(static_cast<long>(start), 0);
    return tags > 0;
}
