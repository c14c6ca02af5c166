/*
 * Packs a user record into a request body, and takes the server's answer apart in steps: result
 * byte, refusal list, whole record, identity against the logged-on user. A failed step ends the
 * reading with accepted still false. The store at the end checks nothing itself, so it is to be
 * called only with a user whose answer was accepted.
 */
#include "AccountReply.h"

#include "CKeptWrites.h"
#include "CMUsrInf.h"
#include "CPacketSocket.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "Linkwork.h"
#include "Packet.h"

#include <algorithm>

std::unique_ptr<Packet> MakeUserRecord(const UserInfo_s& user, unsigned char opcode)
{
    CSafeMemFile body(512);
    CMUsrInf::WriteUsrInf(body, user);
    return std::make_unique<Packet>(&body, CPacketSocket::PROTOCOL, opcode);
}

void SetPasswordChangeInDoubt(bool inDoubt)
{
    CServer::m_bPasswordInDoubt = inDoubt;
}

bool IsPasswordChangeInDoubt()
{
    return CServer::m_bPasswordInDoubt;
}

AccountReply ReadAccountReply(const Packet& reply, std::initializer_list<int> refusals)
{
    AccountReply answer;
    if (reply.size == 0 || !reply.pBuffer)
        return answer;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(reply.pBuffer), reply.size, 0);
    // The result is kept before any test, so a caller still sees which refusal came back; -1
    // remains only for an empty body.
    answer.result = body.ReadUInt8();
    if (std::find(refusals.begin(), refusals.end(), answer.result) != refusals.end())
        return answer;
    if (!CMUsrInf::HasUsrInf(body))
        return answer;
    CMUsrInf::ReadUsrInf(body, answer.user);
    answer.accepted = answer.user.SUserID == CServer::GetUserInfo().SUserID;
    return answer;
}

void StoreAccountUser(const UserInfo_s& user)
{
    // The server has made the change: a row the database refuses is kept and written later.
    CKeptWrites::SaveLocalUser(user, false);
    CServer::SetUserInfo(user, true);
}
