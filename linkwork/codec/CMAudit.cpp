/*
 * Reads and writes Audit_s by handing one shared table to the codec in both directions.
 */
#include "CMAudit.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Tags run from 144 to 155 without a gap; each entry binds its number to a member, so reordering
// the struct leaves the numbers alone.
const Field<Audit_s> kAudit[] = {
    I(144, &Audit_s::FaxID), I(145, &Audit_s::UserID), I(146, &Audit_s::BadgeID),
    F(147, &Audit_s::Agree), D(148, &Audit_s::Angle), D(149, &Audit_s::StartX),
    D(150, &Audit_s::StartY), D(151, &Audit_s::Factor), D(152, &Audit_s::Page),
    I(153, &Audit_s::StepNum), T(154, &Audit_s::Remark), T(155, &Audit_s::Data)
};

} // namespace

void CMAudit::ReadAudit(CSafeMemFile& file, Audit_s& record)
{
    Read(file, record, kAudit);
}

void CMAudit::WriteAudit(CSafeMemFile& file, const Audit_s& record)
{
    Write(file, record, kAudit);
}
