#pragma once
// The approval, fax-hall and history messages as the test fax server reads and writes them, with
// its own code (the bodies as docs/protocol.md describes them).
#include "TestFaxServer.h"
#include "TestTagRecord.h"

#include <array>
#include <string>
#include <vector>

namespace TestFaxMessages {

using Bytes = TestFaxServer::Bytes;

// Server to client (154, 155, 174, 167 to 169, 158, 159, 164, 176 to 181): the 16-byte hash
// of a file pushed before, then the record.
Bytes FaxBody(const Bytes& hash, const TestTagRecord& record);
// 170: uint16 count, then the fax ids as uint32.
Bytes HallDeleteBody(const std::vector<uint32_t>& faxIds);
// 172: uint16 count, then the audit records.
Bytes AuditListBody(const std::vector<TestTagRecord>& audits);

// One seal of an approval: flag byte, file hash, placement record.
struct Seal {
    uint8_t dateSeal = 0;
    Bytes hash;
    TestTagRecord placement;
};
// 146: the decision record, uint16 n, n seals.
struct Decision {
    TestTagRecord decision;
    std::vector<Seal> seals;
};
// 147: uint16 n, n seals, uint16 m, m records of the seals not placed.
struct SealStep {
    std::vector<Seal> seals;
    std::vector<TestTagRecord> missing;
};
// 175: uint32 fax id, the two step numbers as strings.
struct StepCheck {
    uint32_t faxId = 0;
    std::string step;
    std::string sealStep;
};
// 157: uint32 user id, the two bounds as strings, seven lists of uint32 count and ids.
struct HistoryRequest {
    uint32_t userId = 0;
    std::string from;
    std::string to;
    std::array<std::vector<uint32_t>, 7> lists;
};
// 167 and 168: uint32 user id, uint16 count, the fax ids.
struct HallRequest {
    uint32_t userId = 0;
    std::vector<uint32_t> faxIds;
};
// 169: uint32 user id, the hall marker as a string.
struct HallUpdate {
    uint32_t userId = 0;
    std::string marker;
};

// Each reads a whole body and fails on a byte missing or left over.
bool ReadDecision(const Bytes& body, Decision& out);
bool ReadSealStep(const Bytes& body, SealStep& out);
bool ReadStepCheck(const Bytes& body, StepCheck& out);
bool ReadHistoryRequest(const Bytes& body, HistoryRequest& out);
bool ReadHallRequest(const Bytes& body, HallRequest& out);
bool ReadHallUpdate(const Bytes& body, HallUpdate& out);

} // namespace TestFaxMessages
