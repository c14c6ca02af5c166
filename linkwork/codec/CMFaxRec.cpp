/*
 * Moves a Record_s to and from its tagged wire form. Reader and writer walk the same table, so
 * changing a row changes both directions at once. Writing sends the tag count and then every row
 * in table order. Reading matches tags by id, accepts them in another order, and leaves a field as
 * the caller set it when its tag is absent.
 */
#include "CMFaxRec.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// D picks its text format from the member's type; the reader takes such a field only from a text
// tag.
const Field<Record_s> kFaxRec[] = {
    I(2, &Record_s::FaxID), I(3, &Record_s::RecID), T(4, &Record_s::Type), T(5, &Record_s::OPType),
    T(6, &Record_s::Title), I(7, &Record_s::FaxServerID), I(8, &Record_s::UserID),
    T(9, &Record_s::TargetNum), T(10, &Record_s::CCNum), T(11, &Record_s::CutNum),
    T(12, &Record_s::CopyNum), T(13, &Record_s::SendNum), T(14, &Record_s::PickupTime),
    T(15, &Record_s::HangupTime), F(16, &Record_s::SendOnTime), T(17, &Record_s::SendTime),
    T(18, &Record_s::RecTime), T(19, &Record_s::EndTime), I(20, &Record_s::PageNum),
    T(21, &Record_s::StorePath), T(22, &Record_s::CheckExp), T(23, &Record_s::BadgeExp),
    T(24, &Record_s::Status), D(25, &Record_s::Cost), I(26, &Record_s::ResendTime),
    I(27, &Record_s::SpaceTime), T(28, &Record_s::Priority), F(29, &Record_s::AuditAlwaysEnable),
    T(30, &Record_s::CostTime), T(31, &Record_s::CheckTime), T(32, &Record_s::SuccessNum),
    T(33, &Record_s::FailedNum), T(34, &Record_s::SendStatus), T(35, &Record_s::SentTime),
    D(36, &Record_s::RecCh), D(37, &Record_s::StepNum), D(38, &Record_s::BadgeStepNum),
    T(39, &Record_s::RecGenDate), T(40, &Record_s::Remark), D(42, &Record_s::SendCh),
    T(43, &Record_s::OrderNum), T(44, &Record_s::DefaultCC), F(45, &Record_s::MailFax),
    T(46, &Record_s::CardID)
};

} // namespace

void CMFaxRec::ReadFaxRec(CSafeMemFile& file, Record_s& record)
{
    Read(file, record, kFaxRec);
}

void CMFaxRec::WriteFaxRec(CSafeMemFile& file, const Record_s& record)
{
    Write(file, record, kFaxRec);
}
