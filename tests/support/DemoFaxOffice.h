#pragma once
// What the demo fax server does with each request, as a small real fax server would: it logs the
// two demo users on (DemoAccounts), answers the lists a client asks for after its log-on
// (DemoCatalogue), hands each user three received faxes at its first receive request, takes
// uploaded faxes, and carries each through its approval and seal flow to being sent:
//  - a fax without a flow gets its id at once, is reported sending a moment later and sent (every
//    number reached) a moment after that;
//  - a fax with a flow goes to the users of its first step (the fax file, then the record for their
//    approval); the step check (175) answers whether the step is still open, a decision (146) or a
//    seal step (147) moves the fax to its next step, and once every step agreed the sender hears it
//    passed and the fax is sent; a disagreement (or a seal step with seals left out) returns it.
//    Every decision is kept as an approval entry (who, how, which seal, when and the reason typed),
//    and the entries go ahead of each message that brings the fax to a user (the next approver,
//    the sender, everyone the flow reached), so that each sees who decided what and why.
//    Whoever is not connected gets what is due at the next log-on (after the client's database
//    synchronisation, or, for a client that logged on again by itself, at its next request);
//  - a fax being sent is reported on the channel its record asks for (any, when it asks for none);
//  - order look-ups (187) answer with the faxes of those order numbers: two orders it holds from
//    the start ("A1001", two pages; "A1002", three pages) and the faxes uploaded with one;
//  - a history request (157) is answered with the user's faxes of the period that the client did
//    not list as held, each after its file: received (158), sent (159), not sent (164), and the
//    steps of approval flows the user took part in (176 to 181).
// Each request handled gives one line to the log; keep-alives and upload parts give none (but
// the line of a reconnection they reveal).
// Given a state file, it takes up at its start where the last run with that file stopped (the
// faxes, their steps and approval entries, the messages waiting for users; a fax being sent goes
// on being sent) and writes the state again after each change; a file that cannot be read is
// reported and moved aside, and the run starts afresh. Without one, the state lasts for the run.
// Fax ids and the three received faxes are given once: an id goes out only once the mark beside
// the state holds it; where no mark tells which ids were given (none kept, a first run, a mark
// lost with its state), new ids start from the clock, and the start says so.
#include "DemoAccounts.h"
#include "DemoCatalogue.h"
#include "DemoFlow.h"
#include "DemoOfficeState.h"
#include "TestFaxServer.h"
#include "TestTagRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class DemoFaxOffice : public QObject {
public:
    using Bytes = TestFaxServer::Bytes;
    // Sends a frame; true when everything sent to the connection so far has gone to the system.
    using Sender = std::function<bool(int connection, uint8_t opcode, const Bytes& body)>;
    using Log = std::function<void(const std::string& line)>;

    // pause: between taking a fax for sending, reporting it sending and reporting it sent.
    // statePath: the file the state is kept in (empty: none); the start logs what was found there.
    DemoFaxOffice(Sender send, Log log, std::chrono::milliseconds pause = std::chrono::milliseconds(1500),
                  const QString& statePath = QString());

    void OnFrame(int connection, uint8_t opcode, const Bytes& body);
    void OnDrop(int connection);
    // Everything sent to the connection so far has gone to the system: the messages handed over on
    // it are delivered.
    void OnWritten(int connection);

    // The two orders held from the start have the first fax ids; those it gives are above them.
    static constexpr uint32_t kFirstFaxId = 9001;

private:
    using Delivery = DemoOfficeState::Delivery;
    using Stage = DemoOfficeState::Stage;
    using Fax = DemoOfficeState::Fax;
    struct Upload {
        uint32_t size = 0;
        std::string ext;
        Bytes content;
        uint32_t received = 0;
    };
    struct Session {
        uint32_t user = 0;        // 0 until a log-on succeeds
        bool synchronised = false; // the client's database takes messages (after its 139)
        std::map<Bytes, Upload> uploads;
        // Which client it is (Fax::client), once known: by a fax it uploaded, or by the marker its
        // synchronisation names; empty until then, when it takes only what is for any client.
        std::string client;
        std::vector<std::string> markers;   // the markers given on it
    };

    void Handle(int connection, uint8_t opcode, const Bytes& body);
    // Hands what waits to a client that logged on again by itself, at its first request that is
    // not part of a log-on.
    void TakeReconnection(int connection, uint8_t opcode);
    void LogOn(int connection, const Bytes& body);
    // The database synchronisation (139): its marker, then what waits for the user.
    void Synchronise(int connection, const Bytes& body);
    // The connection is the client's: the markers given on it name that client from now on, and
    // what waits for the client goes to it.
    void KnowClient(int connection, const std::string& client);
    // Answers a list request from the catalogue; false when the opcode asks for none of its lists.
    bool AnswerList(int connection, uint8_t opcode);
    void TakeFilePart(int connection, const Bytes& body);
    void TakeFax(int connection, const Bytes& body);
    void CheckStep(int connection, const Bytes& body);
    void TakeDecision(int connection, const Bytes& body);
    void TakeSealStep(int connection, const Bytes& body);
    void LookUpOrders(int connection, const Bytes& body);
    void Cancel(int connection, const Bytes& body);
    void SendReceivedFaxes(int connection, uint32_t user);
    void AnswerHistory(int connection, const Bytes& body);
    // The message (opcode and record) that brings the fax to the user as an old fax (one being sent
    // as sent so far, "01"); false when the fax is nothing of the user's.
    bool HistoryMessage(const Fax& fax, uint32_t user, uint8_t& opcode, TestTagRecord& record) const;

    // The flow's next step, or the end of the flow: passed, sent.
    void Advance(Fax& fax);
    void OfferStep(Fax& fax);
    void Return(Fax& fax, const std::string& why);
    void StartSending(uint32_t faxId);
    void EndFlow(Fax& fax, const std::string& status);

    void Deliver(uint32_t user, Delivery delivery);
    // Hands the user's waiting messages over on its connections that take them (synchronised):
    // those for any client on the first, each client's on that client's.
    void HandOver(uint32_t user);
    // The fax's approval entries (172), ahead of the message that brings the fax; none while the
    // history is empty. client: as Delivery::client.
    void DeliverHistory(uint32_t user, const Fax& fax, const std::string& client = std::string());
    // Hands the user's waiting messages for this connection's client (or any) over on it; each
    // leaves the waiting ones (and the state) once all of its bytes went to the system, and stays
    // when the connection drops first.
    void Flush(int connection);
    // Drops the messages handed over on the connection from the waiting ones; true when there were.
    bool Delivered(int connection);
    void PushFile(int connection, const Bytes& file, const std::string& ext, Bytes& hash);
    // True when everything sent to the connection so far has gone to the system.
    bool Reply(int connection, uint8_t opcode, const Bytes& body);
    void Print(const std::string& line);
    // Takes up the state of the file, or says why the run starts afresh.
    void TakeUpState();
    // Writes the state when it changed since last written.
    void KeepState();
    // The next fax id, kept in the id mark before it goes out; 0 when the mark cannot be written.
    uint32_t NewFaxId();
    // Writes the id mark (next id, users given the received faxes); false, said, when it fails.
    bool KeepMark();

    Fax* FindFax(uint32_t faxId);
    std::string UserName(uint32_t user) const;
    TestTagRecord FaxRecord(const Fax& fax, const std::string& status) const;
    static Bytes WithHash(const Bytes& hash, const TestTagRecord& record);
    static std::string Now();

    Sender m_send;
    Log m_log;
    std::chrono::milliseconds m_pause;
    DemoAccounts m_accounts;
    DemoCatalogue m_catalogue;
    std::map<int, Session> m_sessions;
    DemoOfficeState m_state;
    QString m_statePath;      // empty: the state is kept for the run only
    QByteArray m_kept;        // the state as last written
    bool m_keepFailed = false;
};
