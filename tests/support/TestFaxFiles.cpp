/*
 * Checks a client's file upload frame by frame and builds the bodies for a file pushed the other
 * way. Both public readers share one routine that differs only in whether a closing 143 record is
 * required. It rebuilds the content while checking each part, then compares the digest with the
 * announced one. The first broken rule ends the reading with a message naming it.
 */
#include "TestFaxFiles.h"

#include "TestWireReader.h"

// Has to stand before the include: Crypto++ keeps MD5 in its Weak namespace and warns when this is
// not defined.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/md5.h>

namespace TestFaxFiles {

Bytes Md5(const Bytes& data)
{
    Bytes digest(16);
    CryptoPP::Weak::MD5().CalculateDigest(digest.data(), data.data(), data.size());
    return digest;
}

namespace {

// Works on a local index and writes from back only on success, so after a failure the caller's
// position is unchanged. By then out may be partly filled.
bool ReadFrames(const std::vector<TestFaxServer::Frame>& frames, size_t& from, Upload& out, std::string& error,
                bool withRecord)
{
    constexpr uint32_t kPart = 2048;
    size_t at = from;
    // Takes the next frame and advances, or sets error and returns null. The pointer refers into
    // frames, which stays unchanged throughout.
    auto next = [&](uint8_t opcode, const char* what) -> const TestFaxServer::Frame* {
        if (at >= frames.size()) {
            error = std::string("missing ") + what;
            return nullptr;
        }
        const TestFaxServer::Frame& frame = frames[at++];
        if (frame.opcode != opcode || frame.protocol != 0xF3) {
            error = std::string("expected ") + what + ", got opcode " + std::to_string(frame.opcode);
            return nullptr;
        }
        return &frame;
    };

    const TestFaxServer::Frame* header = next(132, "the 132 header");
    if (!header)
        return false;
    TestWireReader h(header->body);
    if (h.U8() != 1) {
        error = "the header's sub-type is not 1";
        return false;
    }
    out.hash = h.Raw(16);
    out.size = h.U32();
    out.ext = h.String();
    if (!h.Ok() || !h.AtEnd()) {
        error = "the header's body is not hash, size and extension";
        return false;
    }
    // Rounds up: 5,000 bytes give 2 full parts and 1 more, 4,096 give exactly 2. Size 0 gives no
    // parts, and the digest is then that of empty content.
    const uint32_t count = out.size / kPart + (out.size % kPart ? 1 : 0);
    out.content.clear();
    out.partLengths.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const TestFaxServer::Frame* part = next(132, "a 132 part");
        if (!part)
            return false;
        TestWireReader p(part->body);
        const uint8_t sub = p.U8();
        const Bytes hash = p.Raw(16);
        const uint8_t flag = p.U8();
        const uint32_t offset = p.U32();
        if (!p.Ok() || sub != 2 || hash != out.hash) {
            error = "part " + std::to_string(i) + " has a bad sub-type or hash";
            return false;
        }
        // The flag is the character '1' or '0', not the number. With 3 parts, only i = 2 may carry
        // '1'.
        if (flag != (i + 1 == count ? '1' : '0')) {
            error = "part " + std::to_string(i) + " has the wrong last-part flag";
            return false;
        }
        // Parts must come in file order without gaps, so the third one starts at 4,096.
        if (offset != i * kPart) {
            error = "part " + std::to_string(i) + " is at offset " + std::to_string(offset);
            return false;
        }
        // The data starts after 22 bytes: sub-type 1, hash 16, flag 1 and offset 4. The p.Ok()
        // check above has to come first, since a shorter body would put this start past its end.
        const Bytes bytes(part->body.begin() + 22, part->body.end());
        // For 5,000 bytes the last part holds 5,000 - 4,096 = 904. The offset was checked above,
        // so the subtraction cannot wrap.
        const uint32_t expected = i + 1 == count ? out.size - offset : kPart;
        if (bytes.size() != expected) {
            error = "part " + std::to_string(i) + " holds " + std::to_string(bytes.size()) + " bytes";
            return false;
        }
        out.content.insert(out.content.end(), bytes.begin(), bytes.end());
        out.partLengths.push_back(uint32_t(bytes.size()));
        // Required after the last part too, so three parts take six frames after the header.
        const TestFaxServer::Frame* keepAlive = next(128, "the 128 after a part");
        if (!keepAlive)
            return false;
        if (!keepAlive->body.empty()) {
            error = "the 128 after a part has a body";
            return false;
        }
    }
    out.parts = count;
    // Compared over the joined parts, which catches altered bytes that the length and offset
    // checks let through.
    if (Md5(out.content) != out.hash) {
        error = "the content's digest is not the announced hash";
        return false;
    }
    if (!withRecord) {
        from = at;
        return true;
    }
    const TestFaxServer::Frame* record = next(143, "the 143 record");
    if (!record)
        return false;
    TestWireReader r(record->body);
    out.recordHash = r.Raw(16);
    out.recId = r.U32();
    out.record = r.Record();
    if (!r.Ok() || !r.AtEnd()) {
        error = "the 143 body is not hash, record id and a tag record";
        return false;
    }
    // The record must name the file just read, or it would belong to another upload.
    if (out.recordHash != out.hash) {
        error = "the 143 names another hash";
        return false;
    }
    from = at;
    return true;
}

} // namespace

bool ReadUpload(const std::vector<TestFaxServer::Frame>& frames, size_t& from, Upload& out, std::string& error)
{
    return ReadFrames(frames, from, out, error, true);
}

bool ReadFileUpload(const std::vector<TestFaxServer::Frame>& frames, size_t& from, Upload& out, std::string& error)
{
    return ReadFrames(frames, from, out, error, false);
}

Bytes HeaderBody(const Bytes& hash, uint32_t size, const std::string& ext)
{
    Bytes body{1};
    TestFaxServer::PutBytes(body, hash);
    TestFaxServer::PutUInt32(body, size);
    TestFaxServer::PutString(body, ext);
    return body;
}

Bytes PartBody(const Bytes& hash, bool last, uint32_t offset, const Bytes& bytes)
{
    // Mirrors the layout the reader checks: 22 bytes in front of the data. The caller chooses
    // offset and flag, so a test can also build parts out of order.
    Bytes body{2};
    TestFaxServer::PutBytes(body, hash);
    body.push_back(last ? '1' : '0');
    TestFaxServer::PutUInt32(body, offset);
    TestFaxServer::PutBytes(body, bytes);
    return body;
}

} // namespace TestFaxFiles
