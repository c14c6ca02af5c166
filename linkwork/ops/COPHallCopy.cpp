#include "COPHallCopy.h"

#include "CServer.h"
#include "OpQueue.h"
#include "ServerFaxFiling.h"

#include <algorithm>

namespace {

using Filing = ServerFaxFiling;

// Received faxes go to the inbox's folders, those to approve to folder 11; "收到新的传真" (1974) or
// "收到新的留言" (1975), and a fax is printed when the user wants hall faxes printed. A received fax
// takes the place of the record the inbox holds of it; the hall's own record stays.
const Filing kCutOrCopied = {
    {{6, 4, 3, nullptr, 0}, {7, 5, 3, nullptr, 0}, {8, 11, 11, nullptr, 0}},
    Filing::ROW_OR_SERVERS, 0, 1, false, 0, 1974, 1975, Filing::PRINT_HALL, {3, 4, 5}};

} // namespace

void COPHallCopy::SendHallReq(uint8_t opcode, const std::vector<int>& faxIds)
{
    const unsigned int userId = static_cast<unsigned int>(CServer::GetUserInfo().SUserID);
    // A count above 65,535 would wrap and the server would read the ids after it as garbage.
    constexpr size_t kMaxCount = 0xFFFF;
    for (size_t from = 0; from < faxIds.size(); from += kMaxCount) {
        const size_t count = std::min(kMaxCount, faxIds.size() - from);
        CSafeMemFile body(512);
        body.WriteUInt32(userId);
        body.WriteUInt16(static_cast<unsigned short>(count));
        for (size_t i = from; i < from + count; ++i)
            body.WriteUInt32(static_cast<unsigned int>(faxIds[i]));
        QueueRequest(opcode, body);
    }
}

void COPHallCopy::SendCopyReq(std::vector<int>& faxIds)
{
    SendHallReq(168, faxIds);
}

void COPHallCopy::ReceiveFax(Packet* packet)
{
    FileServerFax(packet, kCutOrCopied);
}
