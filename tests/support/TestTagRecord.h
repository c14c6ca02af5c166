#pragma once
// Tag records as the test fax server writes them (TestWireReader reads them back), with its own code (the wire as
// docs/protocol.md describes it): uint16 count, then per tag uint8 id, uint8 kind (1 integer:
// uint64; 2 text: uint32 byte count and the bytes).
#include "TestFaxServer.h"

#include <string>
#include <vector>

class TestTagRecord {
public:
    struct Tag {
        uint8_t id = 0;
        uint8_t kind = 0;
        uint64_t value = 0;
        std::string text;
    };

    TestTagRecord& Int(uint8_t id, uint64_t value);
    TestTagRecord& Text(uint8_t id, const std::string& text);
    // The count as written; by default the number of tags added.
    TestTagRecord& Count(uint16_t count);

    TestFaxServer::Bytes Encode() const;
    void AppendTo(TestFaxServer::Bytes& out) const;

    const std::vector<Tag>& Tags() const { return m_tags; }
    const Tag* Find(uint8_t id) const;

private:
    std::vector<Tag> m_tags;
    int m_count = -1;
};
