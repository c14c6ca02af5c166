#pragma once
// What the demo fax server must still know after a restart for every fax to go on where it
// stopped: the faxes with their flows, steps and approval entries, the messages waiting for users
// who are not connected, whose received faxes were handed over, and the next fax id. Kept as a
// JSON text (records and files in base64, as they go on the wire), written aside and renamed into
// place, so that a server killed at any moment leaves the last whole state behind.
#include "DemoFlow.h"
#include "TestFaxServer.h"
#include "TestTagRecord.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <set>
#include <string>
#include <vector>

class DemoOfficeState {
public:
    using Bytes = TestFaxServer::Bytes;

    // A file pushed before a message naming it, and the message.
    struct Delivery {
        Bytes file;
        std::string ext;
        uint8_t opcode = 0;
        Bytes body;
        // The connection it is being handed over on, until all of its bytes went to the system;
        // 0 while it waits. Not kept: handed over or not, it stays waiting until then.
        int handedOn = 0;
        // The client it is for: what the server says about a fax goes to the client that
        // uploaded it (Fax::client), not to another client of the same user. Empty: any client of
        // the user.
        std::string client;
    };
    // Received: a fax handed to its owner as received (the three faxes of a first receive request).
    enum class Stage { Approval, Sending, Sent, Returned, Cancelled, Order, Received };
    struct Fax {
        uint32_t faxId = 0;
        uint32_t owner = 0;
        uint32_t ownerRecId = 0;
        // The client that uploaded it: the folder of the stored file its record names (tag 21),
        // which is that client's own (its data folder's); empty when the record names none.
        std::string client;
        TestTagRecord record;
        Bytes file;
        std::string ext;
        Stage stage = Stage::Approval;
        // Read from the record's flows (tags 22 and 23).
        std::vector<DemoFlow::Step> approval;
        std::vector<DemoFlow::Step> sealing;
        int step = -1;       // current approval step, -1 when none is open
        int sealStep = -1;   // current seal step, -1 when none is open
        std::set<uint32_t> participants;   // every user the flow reached
        // The approval entries so far (who decided which step, how, with which seal, when and
        // why), handed with the fax to whoever it reaches next.
        std::vector<TestTagRecord> history;
    };

    std::map<uint32_t, Fax> faxes;
    std::map<uint32_t, std::vector<Delivery>> waiting;   // by user
    std::set<uint32_t> servedReceive;                    // users given the received faxes
    uint32_t nextFaxId = 0;
    int marker = 0;   // the last database synchronisation marker given
    // The client each marker was given to, where it is known (its connection uploaded a fax): a
    // client names the last marker it got in its next synchronisation, which tells the server
    // which client a new connection is.
    std::map<std::string, std::string> clients;

    QByteArray Encode() const;
    // The state the text holds; false, with what is wrong and the state left as it was, when the
    // text is not a whole state of this server.
    bool Decode(const QByteArray& text, std::string& problem);

    // How reading the file went.
    enum class Read { Taken, Missing, Damaged };
    // Reads the file into the state. A file that cannot be read or is not a whole state is moved
    // aside (to aside, when that succeeded; empty otherwise) and the state stays as it was.
    Read Load(const QString& path, std::string& problem, QString& aside);
    // Writes the text (an Encode()) to a file beside path and renames it into place; false with
    // the reason.
    static bool Write(const QString& path, const QByteArray& text, std::string& problem);

    // What the clients were given outlives the state: the next fax id and the users given the
    // three received faxes are also kept in a file of their own beside the state's (IdMarkPath),
    // written before an id or those faxes go out, so that a state that was lost or moved aside
    // never makes the server give an id again that a client may hold, nor the faxes a second time.
    // Its first line is the next id, its second the users, blank-separated.
    static QString IdMarkPath(const QString& statePath);
    // Taken with what the mark holds; Missing or Damaged (no next id in it) with both left empty.
    static Read ReadIdMark(const QString& statePath, uint32_t& nextFaxId, std::set<uint32_t>& servedReceive);
    static bool WriteIdMark(const QString& statePath, uint32_t nextFaxId, const std::set<uint32_t>& servedReceive,
                            std::string& problem);
    // Where ids go on when nothing tells which were given: above the seconds since the start of
    // 2026 (a server gives fewer ids than a second passes, run after run).
    static uint32_t ClockFaxId(uint32_t firstFaxId);
};
