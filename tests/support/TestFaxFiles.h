#pragma once
// Files on the wire as the test fax server sees them, with its own code: the upload a client
// makes (opcode 132 header, parts each followed by a keep-alive 128, then the 143 record), read
// back and checked frame by frame; and the frames of a file the server pushes in parts.
#include "TestFaxServer.h"
#include "TestTagRecord.h"

#include <string>
#include <vector>

namespace TestFaxFiles {

using Bytes = TestFaxServer::Bytes;

// The MD5 digest of the bytes (16 bytes), computed here independently of the library.
Bytes Md5(const Bytes& data);

struct Upload {
    Bytes hash;              // of the header
    uint32_t size = 0;       // announced
    std::string ext;         // announced, multibyte
    Bytes content;           // the parts put together
    size_t parts = 0;
    std::vector<uint32_t> partLengths;
    Bytes recordHash;        // of the 143
    uint32_t recId = 0;      // of the 143
    TestTagRecord record;    // of the 143
};

// Reads one upload from frames[from...]: a 132 header, then ceil(size / 2,048) 132 parts in file
// order, each followed at once by an empty 128, the last (and only the last) flagged "1", then a
// 143 naming the same hash. Checks every rule of the wire and that the content's digest is the
// hash. On success from moves past the 143; otherwise error says what was wrong.
bool ReadUpload(const std::vector<TestFaxServer::Frame>& frames, size_t& from, Upload& out, std::string& error);
// The same without the 143: a plain file sent in parts (a date seal's picture).
bool ReadFileUpload(const std::vector<TestFaxServer::Frame>& frames, size_t& from, Upload& out, std::string& error);

// The bodies of a pushed file: the header (sub-type 1: hash, uint32 size, uint16 extension
// length and the extension) ...
Bytes HeaderBody(const Bytes& hash, uint32_t size, const std::string& ext);
// ... and one part (sub-type 2: hash, flag '1' or '0', uint32 offset, the bytes).
Bytes PartBody(const Bytes& hash, bool last, uint32_t offset, const Bytes& bytes);

} // namespace TestFaxFiles
