/*
 * Checks what lies ahead in a list reply before it is read, and reports replies that are refused
 * or cannot be stored.
 */
#include "ListReply.h"

#include "COPDBSync.h"
#include "CToviMsg.h"
#include "NotStored.h"

#include <QtGlobal>

namespace ListReply {

namespace {

constexpr int TEXT_CAPTION = 1647;
constexpr uint8_t STATUS_FAILED = 1;

} // namespace

bool ReadStatus(CSafeMemFile& body, unsigned int warningId)
{
    // Any status but 1 passes, and the byte is consumed, so the entry count comes next.
    if (body.ReadUInt8() != STATUS_FAILED)
        return true;
    CToviMsg::ShowMsg(0, static_cast<int>(warningId), TEXT_CAPTION, MB_OK | MB_ICONWARNING);
    return false;
}

bool HasBytes(const CSafeMemFile& body, uint64_t n)
{
    // With length 10 and position 7, 3 bytes are left: n = 3 passes, n = 4 does not.
    return uint64_t{body.GetLength()} - body.GetPosition() >= n;
}

bool HasString(CSafeMemFile& body)
{
    if (!HasBytes(body, 2))
        return false;
    const unsigned int start = body.GetPosition();
    const unsigned int count = body.ReadUInt16();
    const bool whole = HasBytes(body, count);
    // Back to the byte count, so the caller can read the string whole.
    body.Seek(static_cast<long>(start), 0);
    return whole;
}

void NotStored(unsigned int nameId, unsigned int form)
{
    // Read while the database's refusal is the last one.
    TellNotStored(nameId, (form & PUSHED) != 0 ? NOTSTORED_PUSHED : NOTSTORED_ASKED);
    if ((form & MARKED) != 0)
        ForgetDBSyncMarker();
}

bool Refuse(const char* list)
{
    qWarning("The %s list from the server ends before what it announces: nothing of it is stored", list);
    return false;
}

} // namespace ListReply
