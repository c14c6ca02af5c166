#pragma once
// The user record an account form sends, and the server's answers to a change of the logged-on
// user's account (user information, password):
// a result byte and, unless the result refuses the change, the user record as the server now
// holds it. The record replaces the local row and becomes the logged-on user only when it is
// whole and names the logged-on user: a cut record or another user's is taken for a refusal,
// so that a damaged reply can never log someone else on or blank the account.
#include "Records.h"

#include <initializer_list>
#include <memory>

class Packet;

struct AccountReply {
    int result = -1;       // -1: no body at all
    bool accepted = false; // not a refusal, and the record is whole and the logged-on user's
    UserInfo_s user;
};

// The user record, as a user tag record, as the request of the opcode.
std::unique_ptr<Packet> MakeUserRecord(const UserInfo_s& user, unsigned char opcode);

AccountReply ReadAccountReply(const Packet& reply, std::initializer_list<int> refusals);
// The accepted user: its local row replaced (none is added) and made the logged-on user.
void StoreAccountUser(const UserInfo_s& user);

// A password change left and its answer was lost with the connection: the server may hold the new
// password. Until a log-on or an answered change tells which password holds (CServer keeps it, so
// that the library's re-log-on can tell too), a refused log-on says so.
void SetPasswordChangeInDoubt(bool inDoubt);
bool IsPasswordChangeInDoubt();
