/*
 * Decodes little-endian numbers, byte runs and tag records from a body it refers to but does not
 * copy, so the body must outlive the reader. Numbers go through Little and byte runs through Raw;
 * both share the position and the failure flag, which is never set back.
 */
#include "TestWireReader.h"

uint64_t TestWireReader::Little(int width)
{
    if (m_pos + size_t(width) > m_body.size()) {
        m_ok = false;
        // Skipping to the end makes later reads of one or more bytes fail too. AtEnd() is then
        // true, so it proves a full read only together with Ok().
        m_pos = m_body.size();
        return 0;
    }
    uint64_t value = 0;
    // Lowest byte first: 34 12 gives 0x34 | 0x12 << 8 = 0x1234.
    for (int i = 0; i < width; ++i)
        value |= uint64_t{m_body[m_pos + size_t(i)]} << (8 * i);
    m_pos += size_t(width);
    return value;
}

uint8_t TestWireReader::U8()
{
    return static_cast<uint8_t>(Little(1));
}

uint16_t TestWireReader::U16()
{
    return static_cast<uint16_t>(Little(2));
}

uint32_t TestWireReader::U32()
{
    return static_cast<uint32_t>(Little(4));
}

uint64_t TestWireReader::U64()
{
    return Little(8);
}

TestFaxServer::Bytes TestWireReader::Raw(size_t n)
{
    if (m_pos + n > m_body.size()) {
        m_ok = false;
        m_pos = m_body.size();
        return {};
    }
    TestFaxServer::Bytes out(m_body.begin() + long(m_pos), m_body.begin() + long(m_pos + n));
    m_pos += n;
    return out;
}

std::string TestWireReader::String()
{
    const TestFaxServer::Bytes bytes = Raw(U16());
    return std::string(bytes.begin(), bytes.end());
}

TestTagRecord::Tag TestWireReader::Tag()
{
    TestTagRecord::Tag tag;
    tag.id = U8();
    tag.kind = U8();
    if (tag.kind == 1) {
        tag.value = U64();
    } else if (tag.kind == 2) {
        const TestFaxServer::Bytes bytes = Raw(U32());
        tag.text.assign(bytes.begin(), bytes.end());
    } else {
        // The length of the value depends on the kind, so reading cannot go on.
        m_ok = false;
    }
    return tag;
}

TestTagRecord TestWireReader::Record()
{
    TestTagRecord record;
    const uint16_t count = U16();
    for (uint16_t i = 0; i < count && m_ok; ++i) {
        const TestTagRecord::Tag tag = Tag();
        if (tag.kind == 1)
            record.Int(tag.id, tag.value);
        else
            record.Text(tag.id, tag.text);
    }
    return record;
}
