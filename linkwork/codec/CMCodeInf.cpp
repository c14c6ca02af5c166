/*
 * Reads and writes two kinds of code record, each through its own table that serves both
 * directions.
 */
#include "CMCodeInf.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<InternalCode_s> kInternal[] = {
    I(192, &InternalCode_s::RecID), T(193, &InternalCode_s::Code), T(194, &InternalCode_s::Province),
    T(195, &InternalCode_s::Remark), T(196, &InternalCode_s::Data)
};

// Starts at 208, apart from the 192 to 196 of the table above, and has no Province entry, so the
// two tables can't stand in for each other even where member names match.
const Field<InternationalCode_s> kInternational[] = {
    I(208, &InternationalCode_s::RecID), T(209, &InternationalCode_s::Code),
    T(210, &InternationalCode_s::Remark), T(211, &InternationalCode_s::Data)
};

} // namespace

void CMCodeInf::ReadInternalInf(CSafeMemFile& file, InternalCode_s& record)
{
    Read(file, record, kInternal);
}

void CMCodeInf::WriteInternalInf(CSafeMemFile& file, const InternalCode_s& record)
{
    Write(file, record, kInternal);
}

void CMCodeInf::ReadInternationalInf(CSafeMemFile& file, InternationalCode_s& record)
{
    Read(file, record, kInternational);
}

void CMCodeInf::WriteInternationalInf(CSafeMemFile& file, const InternationalCode_s& record)
{
    Write(file, record, kInternational);
}
