/*
 * Answers a client's requests for lists and settings: Answer turns an opcode into reply frames and
 * a line of text saying what was answered, from the accounts and a few files made in the
 * constructor. ListBody builds the list replies. Where an entry has a file, FileFrames supplies
 * the file's header and parts, which go out ahead of the list, and the entry refers to the file by
 * its MD5 hash.
 */
#include "DemoCatalogue.h"

#include "DemoDocuments.h"
#include "TestFaxFiles.h"
#include "TestFaxMessages.h"
#include "TestTagRecord.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr uint32_t kCoverId = 1;
constexpr uint32_t kHeaderFooterId = 1;

// A list reply: status 0, the int32 count, the entries, and the kept ids when given.
TestFaxServer::Bytes ListBody(const std::vector<TestFaxServer::Bytes>& entries, const std::vector<uint32_t>* kept)
{
    TestFaxServer::Bytes body{0};
    TestFaxServer::PutUInt32(body, uint32_t(entries.size()));
    for (const TestFaxServer::Bytes& entry : entries)
        body.insert(body.end(), entry.begin(), entry.end());
    // Null and empty differ: null leaves the field out, while an empty list still writes a count
    // of 0. Two entries with kept ids 1 and 2 give status 0, count 2, both entries, count 2, then
    // 1 and 2.
    if (kept) {
        TestFaxServer::PutUInt32(body, uint32_t(kept->size()));
        for (uint32_t id : *kept)
            TestFaxServer::PutUInt32(body, id);
    }
    return body;
}

// A channel the compose window offers (type "01").
TestTagRecord Channel(uint32_t channel, const std::string& number)
{
    return TestTagRecord()
        .Text(17, "0")
        .Int(18, channel)
        .Text(19, "Line " + std::to_string(channel + 1))
        .Text(20, number)
        .Text(21, "")
        .Text(22, "")
        .Text(23, "")
        .Text(24, "01")
        .Int(25, 0)
        .Text(26, "")
        .Text(27, "")
        .Text(28, "")
        .Text(29, "");
}

void Append(std::vector<DemoCatalogue::Frame>& to, const std::vector<DemoCatalogue::Frame>& frames)
{
    to.insert(to.end(), frames.begin(), frames.end());
}

} // namespace

DemoCatalogue::DemoCatalogue(const DemoAccounts& accounts)
    : m_accounts(accounts),
      m_cover(DemoDocuments::TextPage(QStringLiteral("FAX"),
                                      QStringLiteral("From: Demo Office\nTo:\nPages:\n\nToviFax demo cover page"))),
      m_headerFooter(DemoDocuments::HeaderFooter(QStringLiteral("ToviFax demo  |  Demo Office  |  01088888888"),
                                                 QStringLiteral("sent with ToviFax")))
{
    // One file for each user in the order of Users(), since Answer pairs them by index. The
    // picture depends on the seal's name and the fixed seal password, not on the log-on digest, so
    // drawing it once is enough. Its text needs Qt's fonts, hence a QGuiApplication before this
    // constructor.
    for (const DemoAccounts::User& user : accounts.Users())
        m_sealFiles.push_back(DemoAccounts::SealFile(user));
}

// Returns true when the opcode is handled, even if no frame is sent, and false with frames and
// line untouched when it is not. New frames go behind those already in the vector.
bool DemoCatalogue::Answer(uint8_t opcode, uint32_t user, int sentPages, std::vector<Frame>& frames,
                           std::string& line) const
{
    switch (opcode) {
    case 135: {
        // An empty kept list rather than null: the body is status 0, entry count 0 and kept count
        // 0.
        const std::vector<uint32_t> none;
        frames.push_back({135, ListBody({}, &none)});
        line = "public contacts: none";
        return true;
    }
    case 136: {
        std::vector<Bytes> entries;
        for (const DemoAccounts::User& each : m_accounts.Users())
            entries.push_back(DemoAccounts::Record(each).Encode());
        frames.push_back({136, ListBody(entries, nullptr)});
        line = "user list: " + std::to_string(entries.size()) + " users";
        return true;
    }
    case 137: {
        std::vector<Bytes> entries;
        std::vector<uint32_t> kept;
        for (size_t i = 0; i < m_accounts.Users().size(); ++i) {
            const DemoAccounts::User& each = m_accounts.Users()[i];
            Bytes hash;
            // The file's frames go in before the list frame that refers to them. FileFrames also
            // fills hash, so it has to run before FaxBody uses it.
            Append(frames, FileFrames(m_sealFiles[i], "ksb", hash));
            entries.push_back(TestFaxMessages::FaxBody(hash, DemoAccounts::SealRecord(each)));
            // The seal's id, not the user's: it has to match the id in the seal's record.
            kept.push_back(each.sealId);
        }
        frames.push_back({137, ListBody(entries, &kept)});
        line = "seal list: " + std::to_string(entries.size()) + " seals with their files (password \""
               + DemoAccounts::kSealPassword + "\")";
        return true;
    }
    case 182: {
        Bytes hash;
        Append(frames, FileFrames(m_headerFooter, "tif", hash));
        const TestTagRecord footer = TestTagRecord()
                                         .Int(234, kHeaderFooterId)
                                         .Text(235, "Demo header and footer")
                                         .Text(236, "Header and footer")
                                         .Text(237, "demo-header-footer.tif")
                                         .Text(238, "1")
                                         .Text(239, "");
        const std::vector<uint32_t> kept{kHeaderFooterId};
        frames.push_back({182, ListBody({TestFaxMessages::FaxBody(hash, footer)}, &kept)});
        line = "header-footer templates: 1 with its file";
        return true;
    }
    case 183: {
        Bytes hash;
        Append(frames, FileFrames(m_cover, "tif", hash));
        const TestTagRecord cover = TestTagRecord()
                                        .Int(224, kCoverId)
                                        .Text(225, "Demo cover")
                                        .Text(226, "Cover page")
                                        .Text(227, "demo-cover.tif")
                                        .Text(228, "1")
                                        .Text(229, "");
        const std::vector<uint32_t> kept{kCoverId};
        frames.push_back({183, ListBody({TestFaxMessages::FaxBody(hash, cover)}, &kept)});
        line = "cover pages: 1 with its file";
        return true;
    }
    case 190:
        frames.push_back({190, ListBody({}, nullptr)});
        line = "properties: none";
        return true;
    case 188:
        frames.push_back({188, TestTagRecord().Int(33, 0).Int(34, 1).Int(35, 1).Encode()});
        line = "global configuration: answered";
        return true;
    case 185:
        frames.push_back({185, TestTagRecord()
                                   .Int(245, user)
                                   .Text(246, std::to_string(kPageAllowance))
                                   .Int(247, uint32_t(sentPages))
                                   .Text(248, "")
                                   .Text(249, "")
                                   .Encode()});
        line = "page allowance: " + std::to_string(sentPages) + " of " + std::to_string(kPageAllowance) + " pages sent";
        return true;
    case 165: {
        Bytes time;
        TestFaxServer::PutUInt64(time, uint64_t(std::time(nullptr)));
        frames.push_back({165, time});
        line = "server time: answered";
        return true;
    }
    case 189:
        // The lines are not watched: no state to report.
        frames.push_back({189, Bytes{0, 0}});
        line = "channel states: none";
        return true;
    case 169:
        // The fax hall holds nothing: no fax follows.
        line = "fax hall: nothing new";
        // True without a frame: the request counts as handled though nothing is sent.
        return true;
    case 160:
        frames.push_back({160, Bytes{0, 0}});
        line = "advertisements: none";
        return true;
    case 186: {
        Bytes channels;
        // This body starts with a 16-bit count and no status byte, unlike ListBody; the count has
        // to equal the number of channels appended below.
        TestFaxServer::PutUInt16(channels, 2);
        Channel(0, "01066668880").AppendTo(channels);
        Channel(1, "01066668881").AppendTo(channels);
        frames.push_back({186, channels});
        line = "channel configuration: 2 channels";
        return true;
    }
    default:
        return false;
    }
}

std::vector<DemoCatalogue::Frame> DemoCatalogue::FileFrames(const Bytes& file, const std::string& ext, Bytes& hash)
{
    hash = TestFaxFiles::Md5(file);
    std::vector<Frame> frames{{132, TestFaxFiles::HeaderBody(hash, uint32_t(file.size()), ext)}};
    // A file of 5000 bytes gives parts of 2048, 2048 and 904 bytes at offsets 0, 2048 and 4096;
    // only the last is marked as the end, as 4096 + 904 is the size. An exact multiple such as
    // 4096 ends with a full part, and an empty file yields the header alone.
    for (size_t offset = 0; offset < file.size(); offset += 2048) {
        const size_t size = std::min<size_t>(2048, file.size() - offset);
        const Bytes part(file.begin() + long(offset), file.begin() + long(offset + size));
        frames.push_back({132, TestFaxFiles::PartBody(hash, offset + size == file.size(), uint32_t(offset), part)});
    }
    return frames;
}
