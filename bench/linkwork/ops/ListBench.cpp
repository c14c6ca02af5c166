// Applying a public contact list reply of 10,000 entries to a table of 10,000 public contacts:
// every entry matches a stored row, and the replies alternate so that half of the rows change
// each time; the kept ids name all 10,000.
#include "BenchHome.h"
#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBContact.h"
#include "CDBTransaction.h"
#include "CMContactInf.h"
#include "CSafeMemFile.h"
#include "Packet.h"
#include "RunBenchmarks.h"

#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kContacts = 10000;

ContactInfo_s Contact(int id, int round)
{
    ContactInfo_s contact;
    contact.PublicContactID = id;
    // Odd ids change from one reply to the next.
    contact.SName = QString::fromUtf8("联系人 %1 %2").arg(id).arg(id % 2 ? round : 0);
    contact.Company = QString::fromUtf8("某某贸易有限公司");
    contact.FaxTel = QStringLiteral("010-5550%1").arg(id);
    contact.OfficeTel = QStringLiteral("010-6660%1").arg(id);
    contact.Email = QStringLiteral("contact%1@example.com").arg(id);
    contact.City = QString::fromUtf8("北京");
    contact.Groups = QStringLiteral("|3|7|");
    return contact;
}

std::unique_ptr<Packet> ContactReply(int round)
{
    CSafeMemFile body(1 << 20);
    body.WriteUInt8(0);
    body.WriteUInt32(kContacts);
    for (int id = 1; id <= kContacts; ++id)
        CMContactInf::WriteContactInf(body, Contact(id, round));
    body.WriteUInt32(kContacts);
    for (int id = 1; id <= kContacts; ++id)
        body.WriteUInt32(static_cast<unsigned int>(id));
    return std::make_unique<Packet>(&body, 0xF3, 135);
}

void BM_ContactReplyOf10000OnTableOf10000HalfChanged(benchmark::State& state)
{
    // A database of its own for each repetition: the table holds this run's 10,000 rows only.
    static int repetition = 0;
    CClientDBManager::ConnectDB(QStringLiteral("bench%1").arg(++repetition));
    {
        CDBTransaction fill;
        for (int id = 1; id <= kContacts; ++id) {
            ContactInfo_s contact = Contact(id, 0);
            CDBContact::AddContact(contact);
        }
        fill.Commit();
    }
    const std::unique_ptr<Packet> replies[] = {ContactReply(1), ContactReply(2)};
    int round = 0;
    for (auto _ : state)
        CClientSocket::PacketGetContacts(replies[round++ % 2].get());
    std::vector<ContactInfo_s> contacts;
    CDBContact::GetContact(contacts, QUERY_ALL);
    if (contacts.size() != size_t(kContacts))
        state.SkipWithError("the table does not hold 10,000 contacts");
    CClientDBManager::Disconnect();
}
BENCHMARK(BM_ContactReplyOf10000OnTableOf10000HalfChanged)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
