/*
 * Builds the fax message bodies the test server sends and parses those it receives. Lists carry
 * their count in front, 16 or 32 bits wide depending on the message. The parsers read fields in
 * wire order and judge the body once at the end: true means that no read failed and no bytes were
 * left over. On false, out may hold part of the data and should not be used.
 */
#include "TestFaxMessages.h"

#include "TestWireReader.h"

namespace TestFaxMessages {

Bytes FaxBody(const Bytes& hash, const TestTagRecord& record)
{
    // The hash goes in as it is, with no length before it, so the receiver must know its size.
    Bytes body = hash;
    record.AppendTo(body);
    return body;
}

Bytes HallDeleteBody(const std::vector<uint32_t>& faxIds)
{
    Bytes body;
    // The count has 16 bits, so it matches the list up to 65,535 ids. An empty list still sends a
    // count of zero.
    TestFaxServer::PutUInt16(body, uint16_t(faxIds.size()));
    for (uint32_t id : faxIds)
        TestFaxServer::PutUInt32(body, id);
    return body;
}

Bytes AuditListBody(const std::vector<TestTagRecord>& audits)
{
    Bytes body;
    TestFaxServer::PutUInt16(body, uint16_t(audits.size()));
    for (const TestTagRecord& audit : audits)
        audit.AppendTo(body);
    return body;
}

namespace {

std::vector<Seal> ReadSeals(TestWireReader& reader)
{
    // Sized from the announced count before any seal is read, at most 65,535 entries. If the body
    // ends early the loop stops and the rest keep their defaults; the caller's final check then
    // refuses the body.
    std::vector<Seal> seals(reader.U16());
    for (Seal& seal : seals) {
        if (!reader.Ok())
            break;
        seal.dateSeal = reader.U8();
        seal.hash = reader.Raw(16);
        seal.placement = reader.Record();
    }
    return seals;
}

} // namespace

bool ReadDecision(const Bytes& body, Decision& out)
{
    TestWireReader reader(body);
    // The decision record comes before the seals, and the reader carries its position on into
    // ReadSeals.
    out.decision = reader.Record();
    out.seals = ReadSeals(reader);
    return reader.Ok() && reader.AtEnd();
}

bool ReadSealStep(const Bytes& body, SealStep& out)
{
    TestWireReader reader(body);
    out.seals = ReadSeals(reader);
    // The second count follows directly after the last seal, so it can be read only once the seals
    // are done.
    out.missing.resize(reader.U16());
    for (TestTagRecord& record : out.missing)
        if (reader.Ok())
            record = reader.Record();
    return reader.Ok() && reader.AtEnd();
}

bool ReadStepCheck(const Bytes& body, StepCheck& out)
{
    TestWireReader reader(body);
    out.faxId = reader.U32();
    out.step = reader.String();
    out.sealStep = reader.String();
    return reader.Ok() && reader.AtEnd();
}

bool ReadHistoryRequest(const Bytes& body, HistoryRequest& out)
{
    TestWireReader reader(body);
    out.userId = reader.U32();
    out.from = reader.String();
    out.to = reader.String();
    // Each list has its own 32-bit count, and the number of lists is fixed by the type, not sent.
    for (std::vector<uint32_t>& list : out.lists) {
        const uint32_t count = reader.U32();
        // Testing the reader on each turn ends the loop at the first failed read, so a huge count
        // in a short body does not run its full length.
        for (uint32_t i = 0; i < count && reader.Ok(); ++i)
            list.push_back(reader.U32());
    }
    return reader.Ok() && reader.AtEnd();
}

// Ids are appended to out, so it should be a fresh object; a reused one would keep the ids of the
// earlier request.
bool ReadHallRequest(const Bytes& body, HallRequest& out)
{
    TestWireReader reader(body);
    out.userId = reader.U32();
    const uint16_t count = reader.U16();
    for (uint16_t i = 0; i < count && reader.Ok(); ++i)
        out.faxIds.push_back(reader.U32());
    return reader.Ok() && reader.AtEnd();
}

bool ReadHallUpdate(const Bytes& body, HallUpdate& out)
{
    TestWireReader reader(body);
    out.userId = reader.U32();
    out.marker = reader.String();
    return reader.Ok() && reader.AtEnd();
}

} // namespace TestFaxMessages
