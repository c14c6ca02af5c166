#pragma once
// The lists the demo fax server gives a client after its log-on, as the frames to send: both demo
// users, both their seals to each (a seal step may name either; each file pushed in parts before
// the list), one cover page and one header-footer template (likewise), two channels, no public
// contacts, properties, channel states, hall faxes nor advertisements, the global settings, the
// user's page allowance and the server time. The files are made once.
#include "DemoAccounts.h"
#include "TestFaxServer.h"

#include <string>
#include <vector>

class DemoCatalogue {
public:
    using Bytes = TestFaxServer::Bytes;
    struct Frame {
        uint8_t opcode = 0;
        Bytes body;
    };

    static constexpr int kPageAllowance = 1000;

    explicit DemoCatalogue(const DemoAccounts& accounts);

    // The answer to the list request of opcode for the user (who has sent sentPages pages), and
    // the line telling it; false when the opcode asks for none of these lists.
    bool Answer(uint8_t opcode, uint32_t user, int sentPages, std::vector<Frame>& frames, std::string& line) const;

    // A file pushed in parts (132: the header, then parts of 2,048 bytes); hash is its MD5 digest,
    // by which the message that follows names it.
    static std::vector<Frame> FileFrames(const Bytes& file, const std::string& ext, Bytes& hash);

private:
    const DemoAccounts& m_accounts;
    std::vector<Bytes> m_sealFiles;   // in the order of the users
    Bytes m_cover;
    Bytes m_headerFooter;
};
