/*
 * Builds a list of tags through chained calls and turns it into wire bytes, the count first and
 * then the tags in the order they were added.
 */
#include "TestTagRecord.h"

TestTagRecord& TestTagRecord::Int(uint8_t id, uint64_t value)
{
    m_tags.push_back({id, 1, value, {}});
    return *this;
}

TestTagRecord& TestTagRecord::Text(uint8_t id, const std::string& text)
{
    m_tags.push_back({id, 2, 0, text});
    return *this;
}

TestTagRecord& TestTagRecord::Count(uint16_t count)
{
    m_count = count;
    return *this;
}

TestFaxServer::Bytes TestTagRecord::Encode() const
{
    TestFaxServer::Bytes out;
    AppendTo(out);
    return out;
}

void TestTagRecord::AppendTo(TestFaxServer::Bytes& out) const
{
    // Minus one means no count was set. After Count(5) a record of two tags writes 5, then just
    // the two.
    TestFaxServer::PutUInt16(out, static_cast<uint16_t>(m_count >= 0 ? m_count : int(m_tags.size())));
    for (const Tag& tag : m_tags) {
        out.push_back(tag.id);
        out.push_back(tag.kind);
        if (tag.kind == 1) {
            TestFaxServer::PutUInt64(out, tag.value);
        } else {
            TestFaxServer::PutUInt32(out, static_cast<uint32_t>(tag.text.size()));
            out.insert(out.end(), tag.text.begin(), tag.text.end());
        }
    }
}

// The first match wins among duplicate ids; adding another tag can invalidate the pointer.
const TestTagRecord::Tag* TestTagRecord::Find(uint8_t id) const
{
    for (const Tag& tag : m_tags)
        if (tag.id == id)
            return &tag;
    return nullptr;
}
