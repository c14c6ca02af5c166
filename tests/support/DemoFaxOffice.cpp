#include "DemoFaxOffice.h"

#include "DemoDocuments.h"
#include "TestAccountMessages.h"
#include "TestFaxMessages.h"
#include "TestWireReader.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kVersion = 0x03070000;

// The pre-check's results: the step is open, the fax was decided, the approval step or the seal
// step is over.
constexpr uint8_t kStepOpen = 0;
constexpr uint8_t kAlreadyDecided = 11;
constexpr uint8_t kApprovalStepOver = 12;
constexpr uint8_t kSealStepOver = 13;

std::string TextOf(const TestTagRecord& record, uint8_t id)
{
    const TestTagRecord::Tag* tag = record.Find(id);
    return tag ? tag->text : std::string();
}

uint64_t IntOf(const TestTagRecord& record, uint8_t id)
{
    const TestTagRecord::Tag* tag = record.Find(id);
    return tag ? tag->value : 0;
}

// The record with the tags of changes in the place of its own of the same id (added when it has
// none), every other tag as it was.
TestTagRecord Changed(const TestTagRecord& record, const TestTagRecord& changes)
{
    TestTagRecord out;
    std::set<uint8_t> done;
    for (const TestTagRecord::Tag& tag : record.Tags()) {
        const TestTagRecord::Tag* change = changes.Find(tag.id);
        const TestTagRecord::Tag& use = change ? *change : tag;
        if (use.kind == 1)
            out.Int(use.id, use.value);
        else
            out.Text(use.id, use.text);
        done.insert(tag.id);
    }
    for (const TestTagRecord::Tag& tag : changes.Tags())
        if (done.count(tag.id) == 0) {
            if (tag.kind == 1)
                out.Int(tag.id, tag.value);
            else
                out.Text(tag.id, tag.text);
        }
    return out;
}

// The "|"-separated items of a number list, empty items left out.
std::vector<std::string> Items(const std::string& list)
{
    std::vector<std::string> items;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t bar = std::min(list.find('|', from), list.size());
        if (bar > from)
            items.push_back(list.substr(from, bar - from));
        from = bar + 1;
    }
    return items;
}

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A bound of a history period as the client writes it (date and time), or a date alone: the
// whole day.
QDateTime PeriodBound(const std::string& text, bool end)
{
    const QString bound = QString::fromStdString(text).trimmed();
    const QDateTime time = QDateTime::fromString(bound, kTimeFormat);
    if (time.isValid())
        return time;
    const QDate day = QDate::fromString(bound, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, end ? QTime(23, 59, 59) : QTime(0, 0)) : QDateTime();
}

// When a fax came in, or was sent, or else was made: what places it in a period.
QDateTime FaxTime(const TestTagRecord& record)
{
    for (const uint8_t tag : {18, 17, 39}) {
        const std::string text = TextOf(record, tag);
        if (!text.empty())
            return QDateTime::fromString(QString::fromStdString(text), kTimeFormat);
    }
    return QDateTime();
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Join(const std::vector<std::string>& items, const char* between)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : between) + item;
    return out;
}

} // namespace

DemoFaxOffice::DemoFaxOffice(Sender send, Log log, std::chrono::milliseconds pause, const QString& statePath)
    : m_send(std::move(send)), m_log(std::move(log)), m_pause(pause), m_catalogue(m_accounts), m_statePath(statePath)
{
    // Two orders filed before the start, for the batch dialog's look-up; the same faxes under the
    // same ids in every run.
    const std::pair<const char*, int> orders[] = {{"A1001", 2}, {"A1002", 3}};
    m_state.nextFaxId = kFirstFaxId;
    for (const auto& [order, pages] : orders) {
        Fax fax;
        fax.faxId = m_state.nextFaxId++;
        fax.stage = Stage::Order;
        fax.file = DemoDocuments::Fax(pages, int(fax.faxId));
        fax.ext = "tif";
        fax.record = TestTagRecord()
                         .Int(2, fax.faxId)
                         .Text(4, "01")
                         .Text(6, std::string("Order ") + order)
                         .Text(13, "01066668880")
                         .Text(17, "2026-01-05 10:00:00")
                         .Text(18, "2026-01-05 10:01:00")
                         .Int(20, uint64_t(pages))
                         .Text(24, "06")
                         .Text(43, order);
        m_state.faxes[fax.faxId] = fax;
    }
    TakeUpState();
}

void DemoFaxOffice::TakeUpState()
{
    // Where nothing tells which ids earlier runs gave, new ones start from the clock: above every
    // id a run of this server gave before, whatever became of its files.
    const uint32_t clock = DemoOfficeState::ClockFaxId(m_state.nextFaxId);
    if (m_statePath.isEmpty()) {
        m_state.nextFaxId = clock;
        Print("no state file: faxes are kept for this run only; fax ids start from the clock at "
              + std::to_string(clock));
        return;
    }
    const std::string path = m_statePath.toStdString();
    std::string problem;
    QString aside;
    uint32_t mark = 0;
    std::set<uint32_t> served;
    const DemoOfficeState::Read markRead = DemoOfficeState::ReadIdMark(m_statePath, mark, served);
    const DemoOfficeState::Read read = m_state.Load(m_statePath, problem, aside);
    const bool idsKnown = markRead == DemoOfficeState::Read::Taken;
    m_state.nextFaxId = std::max({m_state.nextFaxId, mark, idsKnown ? 0 : clock});
    m_state.servedReceive.insert(served.begin(), served.end());
    const std::string ids = idsKnown ? ""
                                     : "; the fax ids given are not known (" + DemoOfficeState::IdMarkPath(m_statePath).toStdString()
                                           + (markRead == DemoOfficeState::Read::Missing ? " missing" : " holds no id")
                                           + "): new ones start from the clock at " + std::to_string(m_state.nextFaxId)
                                           + ", above every earlier one";
    switch (read) {
    case DemoOfficeState::Read::Missing:
        Print("state kept in " + path + ": no earlier run, starting afresh" + ids);
        break;
    case DemoOfficeState::Read::Damaged:
        if (aside.isEmpty()) {
            // Not written over: what it holds may still be wanted.
            Print("state file " + path + " cannot be read (" + problem
                  + ") nor moved aside: faxes of earlier runs are gone, and this run keeps its state in memory only" + ids);
            m_statePath.clear();
            return;
        }
        Print("state file " + path + " cannot be read (" + problem + "): moved aside to " + aside.toStdString()
              + "; faxes of earlier runs are gone, starting afresh" + ids);
        break;
    case DemoOfficeState::Read::Taken: {
        // The orders held from the start are no fax of a user.
        int faxes = 0;
        int waitingFaxes = 0;
        std::vector<uint32_t> sending;
        for (const auto& [id, fax] : m_state.faxes) {
            faxes += fax.stage == Stage::Order ? 0 : 1;
            waitingFaxes += fax.stage == Stage::Approval ? 1 : 0;
            if (fax.stage == Stage::Sending)
                sending.push_back(id);
        }
        size_t messages = 0;
        for (const auto& [user, deliveries] : m_state.waiting)
            messages += deliveries.size();
        Print("state kept in " + path + ": taken up from the last run, " + Counted(size_t(faxes), "fax", "faxes")
              + " of the users (" + std::to_string(waitingFaxes) + " waiting for a decision, "
              + std::to_string(sending.size()) + " being sent), " + Counted(messages, "message", "messages")
              + " waiting for users");
        for (uint32_t faxId : sending)
            StartSending(faxId);
        break;
    }
    }
    KeepMark();
    KeepState();
}

uint32_t DemoFaxOffice::NewFaxId()
{
    const uint32_t id = m_state.nextFaxId++;
    return KeepMark() ? id : 0;
}

bool DemoFaxOffice::KeepMark()
{
    std::string problem;
    if (m_statePath.isEmpty()
        || DemoOfficeState::WriteIdMark(m_statePath, m_state.nextFaxId, m_state.servedReceive, problem))
        return true;
    Print("fax id mark " + DemoOfficeState::IdMarkPath(m_statePath).toStdString() + " cannot be written (" + problem
          + ")");
    return false;
}

void DemoFaxOffice::KeepState()
{
    if (m_statePath.isEmpty())
        return;
    const QByteArray text = m_state.Encode();
    if (text == m_kept)
        return;
    std::string problem;
    if (!DemoOfficeState::Write(m_statePath, text, problem)) {
        // Said once, not at every request.
        if (!m_keepFailed)
            Print("state file " + m_statePath.toStdString() + " cannot be written (" + problem
                  + "): a restart would lose what changed since");
        m_keepFailed = true;
        return;
    }
    if (m_keepFailed)
        Print("state file " + m_statePath.toStdString() + " written again");
    m_keepFailed = false;
    m_kept = text;
}

void DemoFaxOffice::OnFrame(int connection, uint8_t opcode, const Bytes& body)
{
    TakeReconnection(connection, opcode);
    // Keep-alives change nothing, and an upload part only the connection's own upload.
    if (opcode == 128)
        return;
    if (opcode == 132 && m_sessions[connection].user != 0) {
        TakeFilePart(connection, body);
        return;
    }
    // The lists change nothing kept: the state, files and all, is not encoded again after each of
    // the many a log-on asks for.
    if (m_sessions[connection].user != 0 && AnswerList(connection, opcode))
        return;
    Handle(connection, opcode, body);
    KeepState();
}

void DemoFaxOffice::TakeReconnection(int connection, uint8_t opcode)
{
    // A client that logs on again by itself after its connection was lost (to this server or to
    // one started since) sends no database synchronisation: its database is open, and the first
    // request other than those of a log-on (a keep-alive at the latest) shows it.
    static const std::set<uint8_t> logOnRequests{129, 135, 136, 137, 138, 139, 151, 152, 153,
                                                 160, 165, 182, 183, 185, 186, 188, 189, 190};
    Session& session = m_sessions[connection];
    if (session.user == 0 || session.synchronised || logOnRequests.count(opcode) != 0)
        return;
    session.synchronised = true;
    const auto waiting = m_state.waiting.find(session.user);
    const size_t count = waiting == m_state.waiting.end() ? 0 : waiting->second.size();
    Print("reconnection of " + UserName(session.user)
          + (count ? ": " + std::to_string(count) + " waiting messages handed over" : std::string()));
    Flush(connection);
    KeepState();
}

void DemoFaxOffice::Handle(int connection, uint8_t opcode, const Bytes& body)
{
    Session& session = m_sessions[connection];
    if (opcode == 129) {
        LogOn(connection, body);
        return;
    }
    if (session.user == 0) {
        Print("request " + std::to_string(opcode) + " before a log-on: not answered");
        return;
    }
    switch (opcode) {
    case 143:
        TakeFax(connection, body);
        return;
    case 175:
        CheckStep(connection, body);
        return;
    case 146:
        TakeDecision(connection, body);
        return;
    case 147:
        TakeSealStep(connection, body);
        return;
    case 187:
        LookUpOrders(connection, body);
        return;
    case 156:
        Cancel(connection, body);
        return;
    case 141:
        SendReceivedFaxes(connection, session.user);
        return;
    case 157:
        AnswerHistory(connection, body);
        return;
    case 166: {
        TestWireReader reader(body);
        const TestTagRecord history = reader.Record();
        Print("seal use on fax " + std::to_string(uint32_t(IntOf(history, 214))) + ": " + TextOf(history, 215)
              + (TextOf(history, 216) == "01" ? " (approval)" : " (sent fax)"));
        return;
    }
    case 133: {
        const auto record = TestAccountMessages::DecodeUserRequest(body);
        Reply(connection, 133, record ? TestAccountMessages::UserReply(0, &*record)
                                      : TestAccountMessages::UserReply(5, nullptr));
        Print(std::string("user information change: ") + (record ? "confirmed" : "refused"));
        return;
    }
    case 134: {
        const auto request = TestAccountMessages::DecodePasswordRequest(body);
        if (request)
            m_accounts.SetDigest(session.user, request->digest);
        const TestTagRecord user = DemoAccounts::Record(*m_accounts.ById(session.user));
        Reply(connection, 134, request ? TestAccountMessages::UserReply(0, &user)
                                       : TestAccountMessages::UserReply(6, nullptr));
        Print(std::string("password change: ") + (request ? "confirmed (this run only)" : "refused"));
        return;
    }
    case 162: {
        // A registration of a name in use is refused as taken.
        const auto record = TestAccountMessages::DecodeUserRequest(body);
        const TestTagRecord::Tag* name = record ? record->Find(49) : nullptr;
        const bool taken = !name || m_accounts.ByLoginId(name->text);
        Reply(connection, 162, TestAccountMessages::RegisterReply(taken ? 9 : 0));
        Print(std::string("registration: ") + (taken ? "refused" : "confirmed"));
        return;
    }
    case 139:
        Synchronise(connection, body);
        return;
    default:
        Print("request " + std::to_string(opcode) + " of " + UserName(session.user) + ": not answered");
    }
}

void DemoFaxOffice::OnDrop(int connection)
{
    const auto found = m_sessions.find(connection);
    if (found == m_sessions.end())
        return;
    if (found->second.user != 0)
        Print(UserName(found->second.user) + " disconnected");
    m_sessions.erase(found);
    // What did not all go out waits for the next log-on, or goes at once to a newer connection of
    // its user that took what waited before this drop was told: that one left these messages to
    // the connection they were being handed over on.
    std::set<uint32_t> users;
    for (auto& [user, deliveries] : m_state.waiting)
        for (Delivery& delivery : deliveries)
            if (delivery.handedOn == connection) {
                delivery.handedOn = 0;
                users.insert(user);
            }
    for (uint32_t user : users)
        HandOver(user);
    if (!users.empty())
        KeepState();
}

void DemoFaxOffice::LogOn(int connection, const Bytes& body)
{
    TestWireReader reader(body);
    reader.Tag();   // client version
    reader.U16();   // count
    const std::string loginId = reader.String();
    const std::string digest = reader.String();
    const DemoAccounts::User* user = m_accounts.ByLoginId(loginId);
    Bytes reply;
    TestFaxServer::PutUInt32(reply, kVersion);
    if (!user) {
        reply.push_back(2);
    } else if (digest != user->digest) {
        reply.push_back(3);
    } else {
        reply.push_back(0);
        DemoAccounts::Record(*user).AppendTo(reply);
        TestFaxServer::PutUInt32(reply, kVersion);
        Session& session = m_sessions[connection];
        session.user = user->id;
        session.synchronised = false;
    }
    Reply(connection, 130, reply);
    Print("log-on of \"" + loginId + "\": " + (!user ? "unknown user" : digest != user->digest ? "wrong password" : "answered"));
}

void DemoFaxOffice::Synchronise(int connection, const Bytes& body)
{
    Session& session = m_sessions[connection];
    const uint32_t user = session.user;
    // The marker the client got last names it, when it was given to a client known then.
    TestWireReader reader(body);
    const std::string named = body.empty() ? std::string() : reader.String();
    const auto known = m_state.clients.find(named);
    if (session.client.empty() && reader.Ok() && known != m_state.clients.end())
        session.client = known->second;
    const std::string given = "demo-" + std::to_string(++m_state.marker);
    session.markers.push_back(given);
    if (!session.client.empty())
        m_state.clients[given] = session.client;
    Bytes marker;
    TestFaxServer::PutString(marker, given);
    Reply(connection, 139, marker);
    session.synchronised = true;
    const auto waiting = m_state.waiting.find(user);
    const size_t count = waiting == m_state.waiting.end() ? 0 : waiting->second.size();
    Print("database synchronisation of " + UserName(user)
          + (count ? ": " + std::to_string(count) + " waiting messages handed over" : std::string()));
    Flush(connection);
}

bool DemoFaxOffice::AnswerList(int connection, uint8_t opcode)
{
    const uint32_t user = m_sessions[connection].user;
    int sent = 0;
    for (const auto& [id, fax] : m_state.faxes)
        if (fax.owner == user && fax.stage == Stage::Sent)
            sent += int(IntOf(fax.record, 20));
    std::vector<DemoCatalogue::Frame> frames;
    std::string line;
    if (!m_catalogue.Answer(opcode, user, sent, frames, line))
        return false;
    for (const DemoCatalogue::Frame& frame : frames)
        Reply(connection, frame.opcode, frame.body);
    Print(line + " (" + UserName(user) + ")");
    return true;
}

void DemoFaxOffice::KnowClient(int connection, const std::string& client)
{
    Session& session = m_sessions[connection];
    if (client.empty() || session.client == client)
        return;
    session.client = client;
    for (const std::string& given : session.markers)
        m_state.clients[given] = client;
    if (session.synchronised)
        Flush(connection);
    KeepState();
}

void DemoFaxOffice::TakeFilePart(int connection, const Bytes& body)
{
    TestWireReader reader(body);
    const uint8_t kind = reader.U8();
    const Bytes hash = reader.Raw(16);
    auto& uploads = m_sessions[connection].uploads;
    if (kind == 1) {
        Upload upload;
        upload.size = reader.U32();
        upload.ext = reader.String();
        if (!reader.Ok() || upload.size > 100000000)
            return;
        upload.content.assign(upload.size, 0);
        uploads[hash] = upload;
        return;
    }
    reader.U8();   // the last-part flag: the size tells when the file is whole
    const uint32_t offset = reader.U32();
    const auto found = uploads.find(hash);
    if (!reader.Ok() || found == uploads.end())
        return;
    const Bytes part(body.begin() + 22, body.end());
    Upload& upload = found->second;
    if (uint64_t(offset) + part.size() > upload.size)
        return;
    std::copy(part.begin(), part.end(), upload.content.begin() + offset);
    upload.received += uint32_t(part.size());
}

void DemoFaxOffice::TakeFax(int connection, const Bytes& body)
{
    Session& session = m_sessions[connection];
    TestWireReader reader(body);
    const Bytes hash = reader.Raw(16);
    const uint32_t recId = reader.U32();
    const TestTagRecord record = reader.Record();
    if (!reader.Ok()) {
        Print("fax record of " + UserName(session.user) + ": cut short, ignored");
        return;
    }
    Fax fax;
    fax.faxId = NewFaxId();
    if (fax.faxId == 0) {
        // No id that a later run might give again: the fax is not taken, and the client hears it
        // was sent to none of its numbers, so that the user may send it again.
        std::vector<std::string> numbers = Items(TextOf(record, 9));
        for (const std::string& copy : Items(TextOf(record, 10)))
            numbers.push_back(copy);
        const TestTagRecord end =
            TestTagRecord().Int(2, 0).Int(3, recId).Text(32, "").Text(33, Join(numbers, "|")).Text(17, Now());
        Reply(connection, 148, end.Encode());
        session.uploads.erase(hash);
        Print("fax from " + UserName(session.user) + " to " + TextOf(record, 9) + ": not taken, no fax id can be kept; reported not sent");
        return;
    }
    fax.owner = session.user;
    fax.ownerRecId = recId;
    // The stored file's folder is the uploading client's own.
    const std::string stored = TextOf(record, 21);
    const size_t slash = stored.find_last_of("/\\");
    fax.client = slash == std::string::npos ? std::string() : stored.substr(0, slash);
    KnowClient(connection, fax.client);
    const auto upload = session.uploads.find(hash);
    if (upload != session.uploads.end() && upload->second.received >= upload->second.size) {
        fax.file = upload->second.content;
        fax.ext = upload->second.ext;
    }
    if (upload != session.uploads.end())
        session.uploads.erase(upload);
    // The day the server made its record places the fax in a history period.
    fax.record = Changed(record, TestTagRecord().Int(2, fax.faxId).Int(8, session.user).Text(39, Now()));
    fax.approval = DemoFlow::Steps(TextOf(record, 22));
    fax.sealing = DemoFlow::Steps(TextOf(record, 23));

    Bytes id;
    TestFaxServer::PutUInt32(id, recId);
    TestFaxServer::PutUInt32(id, fax.faxId);
    Reply(connection, 144, id);

    const int pages = fax.file.empty() ? 0 : DemoDocuments::PageCount(fax.file);
    std::string line = "fax from " + UserName(session.user) + " to " + TextOf(record, 9) + ": fax " + std::to_string(fax.faxId)
                       + ", " + std::to_string(fax.file.size()) + " bytes, " + std::to_string(pages) + " pages (record says "
                       + std::to_string(IntOf(record, 20)) + ")";
    const uint32_t faxId = fax.faxId;
    const bool flow = !fax.approval.empty() || !fax.sealing.empty();
    m_state.faxes[faxId] = std::move(fax);
    if (!flow) {
        Print(line + ", sending");
        StartSending(faxId);
        return;
    }
    Print(line + ", to approve");
    Fax& held = m_state.faxes[faxId];
    if (!held.approval.empty())
        held.step = 0;
    else
        held.sealStep = 0;
    OfferStep(held);
}

void DemoFaxOffice::OfferStep(Fax& fax)
{
    const bool sealing = fax.step < 0;
    const DemoFlow::Step& step = sealing ? fax.sealing[size_t(fax.sealStep)] : fax.approval[size_t(fax.step)];
    std::set<uint32_t> users;
    for (const DemoFlow::Term& term : step)
        if (m_accounts.ById(term.user))
            users.insert(term.user);
    const TestTagRecord record =
        Changed(FaxRecord(fax, "09"),
                TestTagRecord().Text(37, std::to_string(fax.step)).Text(38, std::to_string(fax.sealStep)));
    std::vector<std::string> names;
    for (uint32_t user : users) {
        fax.participants.insert(user);
        DeliverHistory(user, fax);
        Deliver(user, {fax.file, fax.ext, 143, TestFaxMessages::FaxBody(Bytes(16, 0), record)});
        names.push_back(UserName(user));
    }
    Print("fax " + std::to_string(fax.faxId) + (sealing ? " seal step " + std::to_string(fax.sealStep + 1)
                                                        : " approval step " + std::to_string(fax.step + 1))
          + (names.empty() ? ": names no demo user, returned" : ": offered to " + Join(names, ", ")));
    if (names.empty())
        Return(fax, "nobody to decide");
}

void DemoFaxOffice::CheckStep(int connection, const Bytes& body)
{
    const uint32_t user = m_sessions[connection].user;
    TestFaxMessages::StepCheck check;
    const bool read = TestFaxMessages::ReadStepCheck(body, check);
    const Fax* fax = read ? FindFax(check.faxId) : nullptr;
    const int step = std::atoi(check.step.c_str());
    const int sealStep = std::atoi(check.sealStep.c_str());
    uint8_t result = kStepOpen;
    if (!fax || fax->stage != Stage::Approval)
        result = kAlreadyDecided;
    else if (step >= 0 && step != fax->step)
        result = kApprovalStepOver;
    else if (sealStep >= 0 && sealStep != fax->sealStep)
        result = kSealStepOver;
    Reply(connection, 175, Bytes{result});
    // A fax it does not hold is answered as decided too: the client has no other answer that tells
    // the user the fax cannot be decided (it drops any result it does not know).
    Print("step check of " + UserName(user) + " on fax " + std::to_string(check.faxId) + " (approval step "
          + check.step + ", seal step " + check.sealStep + "): " + std::to_string(result)
          + (result == kStepOpen           ? " (open)"
             : !fax                        ? " (no such fax here)"
             : result == kAlreadyDecided ? " (decided)"
                                           : " (step over)"));
}

void DemoFaxOffice::TakeDecision(int connection, const Bytes& body)
{
    const uint32_t user = m_sessions[connection].user;
    TestFaxMessages::Decision decision;
    if (!TestFaxMessages::ReadDecision(body, decision)) {
        Print("decision of " + UserName(user) + ": cut short, ignored");
        return;
    }
    const uint32_t faxId = uint32_t(IntOf(decision.decision, 144));
    const bool agree = IntOf(decision.decision, 147) != 0;
    const int step = int(IntOf(decision.decision, 153));
    Fax* fax = FindFax(faxId);
    const std::string line = "decision of " + UserName(user) + " on fax " + std::to_string(faxId) + ": "
                             + (agree ? "agreed" : "disagreed") + ", " + std::to_string(decision.seals.size()) + " seals";
    if (!fax || fax->stage != Stage::Approval || fax->step != step || fax->step < 0
        || !DemoFlow::Names(fax->approval[size_t(fax->step)], user)) {
        Print(line + ", not this user's open step: ignored");
        return;
    }
    Print(line);
    fax->history.push_back(Changed(decision.decision, TestTagRecord().Int(145, user).Text(155, Now())));
    if (agree)
        Advance(*fax);
    else
        Return(*fax, "disagreed");
}

void DemoFaxOffice::TakeSealStep(int connection, const Bytes& body)
{
    const uint32_t user = m_sessions[connection].user;
    TestFaxMessages::SealStep sealStep;
    if (!TestFaxMessages::ReadSealStep(body, sealStep)) {
        Print("seal step of " + UserName(user) + ": cut short, ignored");
        return;
    }
    const TestTagRecord* first = !sealStep.seals.empty() ? &sealStep.seals.front().placement
                                 : !sealStep.missing.empty() ? &sealStep.missing.front() : nullptr;
    const uint32_t faxId = first ? uint32_t(IntOf(*first, 144)) : 0;
    Fax* fax = FindFax(faxId);
    const std::string line = "seal step of " + UserName(user) + " on fax " + std::to_string(faxId) + ": "
                             + std::to_string(sealStep.seals.size()) + " seals placed, "
                             + std::to_string(sealStep.missing.size()) + " left out";
    if (!fax || fax->stage != Stage::Approval || fax->sealStep < 0
        || !DemoFlow::Names(fax->sealing[size_t(fax->sealStep)], user)) {
        Print(line + ", not this user's open step: ignored");
        return;
    }
    Print(line);
    // One entry per seal placed (agreed) and per seal left out (not).
    for (const auto& seal : sealStep.seals)
        fax->history.push_back(Changed(seal.placement, TestTagRecord().Int(145, user).Text(155, Now())));
    for (const TestTagRecord& missing : sealStep.missing)
        fax->history.push_back(Changed(missing, TestTagRecord().Int(145, user).Text(155, Now())));
    if (sealStep.missing.empty())
        Advance(*fax);
    else
        Return(*fax, "seals left out");
}

void DemoFaxOffice::Advance(Fax& fax)
{
    // One decision of a user the step names decides the step.
    if (fax.step >= 0) {
        fax.step = fax.step + 1 < int(fax.approval.size()) ? fax.step + 1 : -1;
        if (fax.step < 0 && !fax.sealing.empty())
            fax.sealStep = 0;
    } else if (fax.sealStep >= 0) {
        fax.sealStep = fax.sealStep + 1 < int(fax.sealing.size()) ? fax.sealStep + 1 : -1;
    }
    if (fax.step >= 0 || fax.sealStep >= 0) {
        OfferStep(fax);
        return;
    }
    Print("fax " + std::to_string(fax.faxId) + " passed its approval, " + UserName(fax.owner) + " told");
    DeliverHistory(fax.owner, fax, fax.client);
    Deliver(fax.owner, {fax.file, fax.ext, 154, TestFaxMessages::FaxBody(Bytes(16, 0), FaxRecord(fax, "10")), 0, fax.client});
    EndFlow(fax, "10");
    StartSending(fax.faxId);
}

void DemoFaxOffice::Return(Fax& fax, const std::string& why)
{
    fax.stage = Stage::Returned;
    fax.step = -1;
    fax.sealStep = -1;
    Print("fax " + std::to_string(fax.faxId) + " returned (" + why + "), " + UserName(fax.owner) + " told");
    DeliverHistory(fax.owner, fax, fax.client);
    Deliver(fax.owner, {fax.file, fax.ext, 155, TestFaxMessages::FaxBody(Bytes(16, 0), FaxRecord(fax, "11")), 0, fax.client});
    EndFlow(fax, "11");
}

void DemoFaxOffice::EndFlow(Fax& fax, const std::string& status)
{
    for (uint32_t user : fax.participants) {
        DeliverHistory(user, fax);
        Deliver(user, {fax.file, fax.ext, 174, TestFaxMessages::FaxBody(Bytes(16, 0), FaxRecord(fax, status))});
    }
}

void DemoFaxOffice::StartSending(uint32_t faxId)
{
    m_state.faxes[faxId].stage = Stage::Sending;
    QTimer::singleShot(m_pause, this, [this, faxId] {
        Fax* fax = FindFax(faxId);
        if (!fax || fax->stage != Stage::Sending)
            return;
        Bytes state;
        TestFaxServer::PutUInt32(state, fax->ownerRecId);
        TestFaxServer::PutString(state, "01");
        TestFaxServer::PutString(state, Now());
        Deliver(fax->owner, {{}, {}, 145, state, 0, fax->client});
        // The channel travels as its number in text, -1 for none asked for; the card beside it.
        const TestTagRecord::Tag* asked = fax->record.Find(42);
        const int channel = asked ? std::atoi(asked->text.c_str()) : -1;
        const std::string card = TextOf(fax->record, 46);
        Print("fax " + std::to_string(faxId) + " of " + UserName(fax->owner) + ": sending "
              + (channel < 0 ? std::string("on any channel (none asked for)")
                             : "on channel " + (card.empty() ? std::string() : card + ":") + std::to_string(channel)));
        QTimer::singleShot(m_pause, this, [this, faxId] {
            Fax* sending = FindFax(faxId);
            if (!sending || sending->stage != Stage::Sending)
                return;
            sending->stage = Stage::Sent;
            std::vector<std::string> reached = Items(TextOf(sending->record, 9));
            for (const std::string& copy : Items(TextOf(sending->record, 10)))
                reached.push_back(copy);
            const TestTagRecord result = TestTagRecord().Text(32, Join(reached, "|")).Text(33, "").Text(17, Now());
            // Kept for the history: a sent fax comes back with the numbers it reached.
            sending->record = Changed(sending->record, result);
            const TestTagRecord end = Changed(TestTagRecord().Int(2, faxId).Int(3, sending->ownerRecId), result);
            Deliver(sending->owner, {{}, {}, 148, end.Encode(), 0, sending->client});
            Print("fax " + std::to_string(faxId) + " of " + UserName(sending->owner) + ": sent to " + Join(reached, ", "));
            KeepState();
        });
        KeepState();
    });
}

void DemoFaxOffice::Cancel(int connection, const Bytes& body)
{
    TestWireReader reader(body);
    const uint32_t faxId = reader.U32();
    Fax* fax = FindFax(faxId);
    const uint32_t user = m_sessions[connection].user;
    if (!fax || fax->owner != user || (fax->stage != Stage::Sending && fax->stage != Stage::Approval)) {
        Print("cancel of fax " + std::to_string(faxId) + " by " + UserName(user) + ": nothing to cancel");
        return;
    }
    fax->stage = Stage::Cancelled;
    Bytes reply;
    TestFaxServer::PutUInt32(reply, faxId);
    Reply(connection, 156, reply);
    Print("cancel of fax " + std::to_string(faxId) + " by " + UserName(user) + ": confirmed");
}

void DemoFaxOffice::LookUpOrders(int connection, const Bytes& body)
{
    TestWireReader reader(body);
    reader.U32();   // the user
    const uint32_t count = reader.U32();
    std::vector<std::string> found;
    std::vector<std::string> missing;
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        const std::string order = reader.String();
        const Fax* match = nullptr;
        for (const auto& [id, fax] : m_state.faxes)
            if (!order.empty() && TextOf(fax.record, 43) == order && !fax.file.empty())
                match = &fax;
        if (!match) {
            missing.push_back(order);
            continue;
        }
        Bytes hash;
        PushFile(connection, match->file, match->ext, hash);
        Reply(connection, 187, WithHash(hash, match->record));
        found.push_back(order);
    }
    Print("order look-up of " + UserName(m_sessions[connection].user) + ": "
          + (found.empty() ? std::string("none found") : Join(found, ", ") + " sent")
          + (missing.empty() ? std::string() : "; not held: " + Join(missing, ", ")));
}

// Three received faxes of one, two and three pages, once per user: a server hands each waiting fax
// over once. Their ids, and that the user has them, are marked before they go out, so that a
// state lost later brings them neither again nor under ids given since.
void DemoFaxOffice::SendReceivedFaxes(int connection, uint32_t user)
{
    if (m_state.servedReceive.count(user) != 0) {
        Print("receive request of " + UserName(user) + ": nothing new");
        return;
    }
    const uint32_t first = m_state.nextFaxId;
    m_state.nextFaxId += 3;
    m_state.servedReceive.insert(user);
    if (!KeepMark()) {
        m_state.servedReceive.erase(user);
        Print("receive request of " + UserName(user) + ": the three faxes wait until the mark can be written");
        return;
    }
    const std::string now = Now();
    std::vector<std::string> ids;
    for (int number = 1; number <= 3; ++number) {
        Fax fax;
        fax.faxId = first + uint32_t(number - 1);
        fax.owner = user;
        fax.stage = Stage::Received;
        fax.file = DemoDocuments::Fax(number, number);
        fax.ext = "tif";
        fax.record = TestTagRecord()
                         .Int(2, fax.faxId)
                         .Text(4, "01")
                         .Text(6, "Demo fax " + std::to_string(number))
                         .Text(13, "0106666888" + std::to_string(number))
                         .Text(17, now)   // sent
                         .Text(18, now)   // received
                         .Int(20, uint64_t(number))
                         .Text(24, "06");
        Bytes hash;
        PushFile(connection, fax.file, fax.ext, hash);
        Reply(connection, 142, WithHash(hash, fax.record));
        ids.push_back(std::to_string(fax.faxId));
        m_state.faxes[fax.faxId] = std::move(fax);
    }
    Print("receive request of " + UserName(user) + ": three faxes sent (" + Join(ids, ", ") + ")");
}

void DemoFaxOffice::AnswerHistory(int connection, const Bytes& body)
{
    const uint32_t user = m_sessions[connection].user;
    TestFaxMessages::HistoryRequest request;
    if (!TestFaxMessages::ReadHistoryRequest(body, request)) {
        Print("history request of " + UserName(user) + ": cut short, ignored");
        return;
    }
    const std::string period = "\"" + request.from + "\" to \"" + request.to + "\"";
    const QDateTime from = PeriodBound(request.from, false);
    const QDateTime to = PeriodBound(request.to, true);
    if (!from.isValid() || !to.isValid()) {
        Print("history request of " + UserName(user) + " for " + period + ": no period, nothing sent");
        return;
    }
    // Whatever the client lists, in any list, it holds.
    std::set<uint32_t> held;
    for (const std::vector<uint32_t>& list : request.lists)
        held.insert(list.begin(), list.end());
    std::vector<std::string> sent;
    for (const auto& [id, fax] : m_state.faxes) {
        const QDateTime when = FaxTime(fax.record);
        uint8_t opcode = 0;
        TestTagRecord record;
        if (held.count(id) != 0 || !when.isValid() || when < from || when > to || !HistoryMessage(fax, user, opcode, record))
            continue;
        // A fax whose upload never came whole goes without a file.
        Bytes hash(16, 0);
        if (!fax.file.empty())
            PushFile(connection, fax.file, fax.ext, hash);
        Reply(connection, opcode, WithHash(hash, record));
        sent.push_back(std::to_string(id) + " (" + std::to_string(opcode) + ")");
    }
    Print("history request of " + UserName(user) + " for " + period + ", " + Counted(held.size(), "fax", "faxes")
          + " held: " + (sent.empty() ? std::string("nothing to send") : Join(sent, ", ") + " sent"));
}

bool DemoFaxOffice::HistoryMessage(const Fax& fax, uint32_t user, uint8_t& opcode, TestTagRecord& record) const
{
    if (fax.owner == user) {
        switch (fax.stage) {
        case Stage::Received:
            opcode = 158;
            record = FaxRecord(fax, "06");
            return true;
        case Stage::Sent:
            opcode = 159;
            record = FaxRecord(fax, "13");
            return true;
        case Stage::Returned:
        case Stage::Cancelled:
            opcode = 164;
            record = FaxRecord(fax, "11");
            return true;
        case Stage::Approval:
            opcode = 180;
            record = FaxRecord(fax, "08");
            return true;
        case Stage::Sending:
            // Listed as in progress: the client that uploaded it may have lost its answers.
            opcode = 159;
            record = FaxRecord(fax, "01");
            return true;
        case Stage::Order:
            return false;
        }
    }
    if (fax.participants.count(user) == 0)
        return false;
    const DemoFlow::Step* open = fax.stage != Stage::Approval ? nullptr
                                 : fax.step >= 0         ? &fax.approval[size_t(fax.step)]
                                 : fax.sealStep >= 0     ? &fax.sealing[size_t(fax.sealStep)]
                                                         : nullptr;
    if (open && DemoFlow::Names(*open, user)) {
        opcode = 176;
        record = Changed(FaxRecord(fax, "09"),
                         TestTagRecord().Text(37, std::to_string(fax.step)).Text(38, std::to_string(fax.sealStep)));
        return true;
    }
    // What the user last did with it: agreed (a seal placed: its seal step done), or not.
    const TestTagRecord* last = nullptr;
    for (const TestTagRecord& entry : fax.history)
        if (IntOf(entry, 145) == user)
            last = &entry;
    if (!last)
        return false;
    opcode = IntOf(*last, 147) == 0 ? 178 : IntOf(*last, 146) != 0 ? 179 : 177;
    record = FaxRecord(fax, "09");
    return true;
}

void DemoFaxOffice::Deliver(uint32_t user, Delivery delivery)
{
    m_state.waiting[user].push_back(std::move(delivery));
    HandOver(user);
}

void DemoFaxOffice::HandOver(uint32_t user)
{
    std::vector<int> connections;
    for (const auto& [connection, session] : m_sessions)
        if (session.user == user && session.synchronised)
            connections.push_back(connection);
    // Flushing may end a session: each is looked up again.
    for (int connection : connections)
        if (m_sessions.count(connection) != 0)
            Flush(connection);
}

void DemoFaxOffice::DeliverHistory(uint32_t user, const Fax& fax, const std::string& client)
{
    if (!fax.history.empty())
        Deliver(user, {{}, {}, 172, TestFaxMessages::AuditListBody(fax.history), 0, client});
}

void DemoFaxOffice::Flush(int connection)
{
    const uint32_t user = m_sessions[connection].user;
    const std::string client = m_sessions[connection].client;
    // A client is known by a fax it uploaded, or by the marker its synchronisation names; a client
    // that names none (one holding fewer than two property categories sends its marker empty) is
    // not known until it uploads. Such a connection takes what is for a client no connection of
    // the user is known as: it may be that client, logged on again.
    const auto connectedAs = [this, user](const std::string& wanted) {
        return std::any_of(m_sessions.begin(), m_sessions.end(), [&](const auto& each) {
            return each.second.user == user && each.second.synchronised && each.second.client == wanted;
        });
    };
    bool handed = false;
    bool written = true;
    // Those being handed over on another connection are left to it, and those for another client
    // wait for it.
    for (Delivery& delivery : m_state.waiting[user]) {
        if (delivery.handedOn != 0)
            continue;
        if (!delivery.client.empty() && delivery.client != client && (!client.empty() || connectedAs(delivery.client)))
            continue;
        if (!delivery.file.empty()) {
            Bytes hash;
            PushFile(connection, delivery.file, delivery.ext, hash);
            // The message names the file by the hash it went under.
            std::copy(hash.begin(), hash.end(), delivery.body.begin());
        }
        written = Reply(connection, delivery.opcode, delivery.body);
        delivery.handedOn = connection;
        handed = true;
    }
    if (handed && written)
        Delivered(connection);
}

bool DemoFaxOffice::Delivered(int connection)
{
    bool any = false;
    for (auto& [user, deliveries] : m_state.waiting) {
        const auto delivered = std::remove_if(deliveries.begin(), deliveries.end(),
                                              [connection](const Delivery& d) { return d.handedOn == connection; });
        any = any || delivered != deliveries.end();
        deliveries.erase(delivered, deliveries.end());
    }
    return any;
}

void DemoFaxOffice::OnWritten(int connection)
{
    // Every frame written comes here (each part of an upload's answer, each of a file pushed): the
    // state, files and all, is encoded again only when a message left the waiting ones, or each
    // frame would cost as much as the whole state and the server would fall behind its clients.
    if (Delivered(connection))
        KeepState();
}

void DemoFaxOffice::PushFile(int connection, const Bytes& file, const std::string& ext, Bytes& hash)
{
    for (const DemoCatalogue::Frame& frame : DemoCatalogue::FileFrames(file, ext, hash))
        Reply(connection, frame.opcode, frame.body);
}

bool DemoFaxOffice::Reply(int connection, uint8_t opcode, const Bytes& body)
{
    return m_send(connection, opcode, body);
}

void DemoFaxOffice::Print(const std::string& line)
{
    m_log(line);
}

DemoFaxOffice::Fax* DemoFaxOffice::FindFax(uint32_t faxId)
{
    const auto found = m_state.faxes.find(faxId);
    return found == m_state.faxes.end() ? nullptr : &found->second;
}

std::string DemoFaxOffice::UserName(uint32_t user) const
{
    const DemoAccounts::User* found = m_accounts.ById(user);
    return found ? found->loginId : "user " + std::to_string(user);
}

TestTagRecord DemoFaxOffice::FaxRecord(const Fax& fax, const std::string& status) const
{
    // The local RecID (tag 3) and the stored file's name (tag 21) stay as the upload sent them:
    // the uploading client knows its own record by them, also before it heard the fax's id.
    return Changed(fax.record, TestTagRecord().Int(3, fax.ownerRecId).Text(24, status));
}

DemoFaxOffice::Bytes DemoFaxOffice::WithHash(const Bytes& hash, const TestTagRecord& record)
{
    return TestFaxMessages::FaxBody(hash, record);
}

std::string DemoFaxOffice::Now()
{
    return QDateTime::currentDateTime().toString(kTimeFormat).toStdString();
}
