#pragma once
// The demo fax server's users: "demo" (id 1) and "demo2" (id 2), each with its password as its
// log-on id, every permission (so each may send, approve and stamp), one seal of its own whose
// password is "demo", and the other as a colleague in the user list. Password changes hold for
// the run only.
#include "TestFaxServer.h"
#include "TestTagRecord.h"

#include <string>
#include <vector>

class DemoAccounts {
public:
    using Bytes = TestFaxServer::Bytes;

    struct User {
        uint32_t id = 0;
        std::string loginId;
        std::string digest;      // MD5 of the password, 32 lower-case hexadecimal digits
        std::string name;
        std::string faxNumber;
        uint32_t sealId = 0;
        std::string sealName;
        std::string sealFile;    // the seal file's name in the user's seal folder
    };

    static constexpr const char* kSealPassword = "demo";

    DemoAccounts();

    const std::vector<User>& Users() const { return m_users; }
    const User* ByLoginId(const std::string& loginId) const;
    const User* ById(uint32_t id) const;
    void SetDigest(uint32_t id, const std::string& digest);

    // The user's record (UserInfo_s tags) as the log-on reply and the user list carry it.
    static TestTagRecord Record(const User& user);
    // The user's seal record (BadgeList_s tags).
    static TestTagRecord SealRecord(const User& user);
    // The user's seal file: a round picture with the seal's name, the seal password's digest.
    static Bytes SealFile(const User& user);

    static std::string Md5Hex(const std::string& text);

private:
    std::vector<User> m_users;
};
