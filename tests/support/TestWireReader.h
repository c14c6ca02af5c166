#pragma once
#include "TestTagRecord.h"

// Reads a body front to back; every read past the end fails the reader (Ok() false).
class TestWireReader {
public:
    explicit TestWireReader(const TestFaxServer::Bytes& body) : m_body(body) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    TestFaxServer::Bytes Raw(size_t n);
    std::string String();              // uint16 count and the bytes
    TestTagRecord::Tag Tag();
    TestTagRecord Record();

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_body.size(); }

private:
    uint64_t Little(int width);

    const TestFaxServer::Bytes& m_body;
    size_t m_pos = 0;
    bool m_ok = true;
};
