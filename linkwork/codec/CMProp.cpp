/*
 * Carries a Property_s as tags, its integers sign-extended, so -1 travels as 64 one bits.
 */
#include "CMProp.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

// Rows stand in writing order, not id order; ids must stay unique because the reader stops at the
// first match.
const Field<Property_s> kProp[] = {
    IS(1, &Property_s::IncID), IS(18, &Property_s::InID), IS(2, &Property_s::Belong),
    T(3, &Property_s::ID), T(4, &Property_s::SName), T(5, &Property_s::SValue),
    IS(6, &Property_s::Sort), T(7, &Property_s::Remark), IS(8, &Property_s::Enable),
    T(9, &Property_s::Use1), T(16, &Property_s::Use2), T(17, &Property_s::Use3)
};

} // namespace

void CMProp::ReadProp(CSafeMemFile& file, Property_s& record)
{
    Read(file, record, kProp);
}

void CMProp::WriteProp(CSafeMemFile& file, const Property_s& record)
{
    Write(file, record, kProp);
}
