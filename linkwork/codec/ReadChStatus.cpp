/*
 * Fills a ChStatus_s from tags 32 to 38; the fax record uses these ids too, so the caller must
 * know which record follows.
 */
#include "ReadChStatus.h"

#include "TagCodec.h"

using namespace TagCodec;

namespace {

const Field<ChStatus_s> kChStatus[] = {
    I(32, &ChStatus_s::RecordID), I(33, &ChStatus_s::ChID), I(34, &ChStatus_s::chType),
    T(35, &ChStatus_s::CardID), T(36, &ChStatus_s::ChStatus), T(37, &ChStatus_s::ChNumber),
    T(38, &ChStatus_s::DTMF),
};

} // namespace

void ReadChStatus(CSafeMemFile& file, ChStatus_s& record)
{
    Read(file, record, kChStatus);
}
