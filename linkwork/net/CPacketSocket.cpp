#include "CPacketSocket.h"

#include "Packet.h"

#include <sys/uio.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

CPacketSocket::CPacketSocket() = default;

CPacketSocket::~CPacketSocket()
{
    m_state = STATE_CLOSED;
    if (IsOpen())
        AsyncSelect(0);
    ResetReceive();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const Queued& queued : m_sendQueue)
        delete queued.packet;
    m_sendQueue.clear();
}

void CPacketSocket::ResetReceive()
{
    delete m_receivePacket;
    m_receivePacket = nullptr;
    m_receivedCount = 0;
    m_savedCount = 0;
}

uint64_t CPacketSocket::CloseAndEnd()
{
    uint64_t endUnreported = 0;
    {
        // Under the lock, so that the send thread never writes to a descriptor being closed.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        CAsyncSocketEx::Close();
        endUnreported = TakeEnd();
        EndConnection(endUnreported != 0);
        ++m_connection;
    }
    return endUnreported;
}

void CPacketSocket::Close()
{
    const uint64_t ended = CloseAndEnd();
    ResetReceive();
    if (ended)
        HandleDisconnected(ended);
}

void CPacketSocket::EndConnection(bool connectionEnded)
{
    m_busy = false;
    m_openingUnanswered = false;
    // A socket closed before any connection came up (a connect that failed, or none made yet) has
    // sent nothing: what was queued waits for the first connection.
    if (!connectionEnded)
        return;
    // What was queued on a connection goes out on it or not at all. Its server reads nothing more
    // of it, and a later connection is another log-on: a request taken there would be carried out
    // after its sender was told it was lost, and behind a log-on the server may refuse, the server
    // would drop it while it counted as written. A frame cut off half-way could not be finished
    // anyway (the server would read its rest as a new frame). So everything unwritten is dropped,
    // with the groups it belongs to: whoever waits on a group learns it was not written.
    if (m_sendOffset > 0) {
        delete m_sendQueue.front().packet;
        m_sendQueue.pop_front();
        m_sendOffset = 0;
    }
    RemoveFrames([](const Queued&) { return true; });
    for (auto& [group, state] : m_groups)
        if (state.unwritten > 0 && !state.dropped)
            DropGroup(group);
}

bool CPacketSocket::Connect(const char* host, unsigned int port)
{
    return CAsyncSocketEx::Connect(host, port);
}

void CPacketSocket::SendPacket(Packet* packet, bool handedOver)
{
    SendPacket(packet, handedOver, 0);
}

unsigned int CPacketSocket::BeginGroup()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (++m_lastGroup == 0)
        ++m_lastGroup;
    m_groups[m_lastGroup] = Group();
    return m_lastGroup;
}

unsigned int CPacketSocket::BeginGroupOn(uint64_t connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const unsigned int group = BeginGroup();
    Group& state = m_groups[group];
    state.bound = true;
    state.connection = connection;
    state.dropped = connection == 0 || connection != ConnectionNumber();
    return group;
}

void CPacketSocket::SendPacket(Packet* packet, bool handedOver, unsigned int group)
{
    if (!packet)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const auto known = group ? m_groups.find(group) : m_groups.end();
        const bool inGroup = known != m_groups.end();
        // A group bound to a connection is not queued once its peer has closed, though the socket
        // has not yet been told: the kernel would still take it, and no one would read it.
        const bool notItsConnection =
            inGroup && known->second.bound
            && (known->second.connection != ConnectionNumber() || PeerHasClosed());
        if (m_state == STATE_CLOSED || (inGroup && (known->second.dropped || notItsConnection))) {
            if (inGroup)
                DropGroup(group);
            if (handedOver)
                delete packet;
            return;
        }
        Packet* queued = packet;
        if (!handedOver) {
            queued = new Packet(packet->opcode, packet->size, PROTOCOL, true);
            if (packet->size)
                std::memcpy(queued->pBuffer, packet->pBuffer, packet->size);
        }
        m_sendQueue.push_back({queued, inGroup ? group : 0});
        if (inGroup)
            ++known->second.unwritten;
    }
    WakeSender();
}

CPacketSocket::GroupFate CPacketSocket::TakeGroupFate(unsigned int group)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto known = m_groups.find(group);
    if (known == m_groups.end())
        return GROUP_DROPPED;
    if (!known->second.dropped && known->second.unwritten > 0)
        return GROUP_PENDING;
    const GroupFate fate = known->second.dropped ? GROUP_DROPPED : GROUP_WRITTEN;
    m_groups.erase(known);
    return fate;
}

void CPacketSocket::DropGroup(unsigned int group)
{
    const auto known = m_groups.find(group);
    if (known == m_groups.end() || known->second.dropped)
        return;
    known->second.dropped = true;
    RemoveFrames([group](const Queued& q) { return q.group == group; });
}

void CPacketSocket::RemoveFrames(const std::function<bool(const Queued&)>& match)
{
    const auto first = m_sendQueue.begin() + (m_sendOffset > 0 ? 1 : 0);
    const auto keep = std::stable_partition(first, m_sendQueue.end(), [&match](const Queued& q) { return !match(q); });
    std::vector<unsigned int> lost;
    for (auto it = keep; it != m_sendQueue.end(); ++it) {
        if (it->group)
            lost.push_back(it->group);
        delete it->packet;
    }
    m_sendQueue.erase(keep, m_sendQueue.end());
    for (unsigned int group : lost)
        DropGroup(group);
}

uint32_t CPacketSocket::GetPendingSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_state == STATE_CLOSED || m_sendQueue.empty() || (m_openingUnanswered && !m_sendQueue.front().opening))
        return 0;
    return m_sendQueue.front().packet->GetFrameSize() - m_sendOffset;
}

void CPacketSocket::OpeningAccepted()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_openingUnanswered = false;
    }
    WakeSender();
}

bool CPacketSocket::SendData(unsigned int maxBytes, unsigned int granularity)
{
    // Frames leave in batches: the frame being sent and as many queued frames behind it as the
    // budget reaches go to the kernel in one call, so that small frames do not cost a call each.
    constexpr int kMaxPieces = 64;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_state != STATE_CONNECTED)
        return false;
    if (granularity == 0)
        granularity = 1;
    if (maxBytes % granularity)
        maxBytes += granularity - maxBytes % granularity;

    unsigned int sent = 0;
    while (sent < maxBytes && !m_sendQueue.empty()) {
        iovec pieces[kMaxPieces];
        int count = 0;
        unsigned int budget = maxBytes - sent;
        uint32_t skip = m_sendOffset;
        for (auto it = m_sendQueue.begin(); it != m_sendQueue.end() && budget > 0 && count < kMaxPieces; ++it) {
            if (m_openingUnanswered && !it->opening)
                break;
            const unsigned int take = std::min(it->packet->GetFrameSize() - skip, budget);
            pieces[count++] = {it->packet->GetFrame() + skip, take};
            budget -= take;
            skip = 0;
        }
        if (count == 0)
            break;
        const int n = SendV(pieces, count);
        if (n < 0) {
            if (GetLastError() == WOULDBLOCK) {
                m_busy = true;
                return true;
            }
            return false;   // the frame being sent keeps its offset for the next call
        }
        m_busy = false;
        if (n == 0)
            break;
        sent += static_cast<unsigned int>(n);
        // Account for what went out, frame by frame from the oldest.
        for (uint32_t left = static_cast<uint32_t>(n); left > 0;) {
            const Queued front = m_sendQueue.front();
            const uint32_t rest = front.packet->GetFrameSize() - m_sendOffset;
            const uint32_t used = std::min(rest, left);
            m_sendOffset += used;
            left -= used;
            if (used < rest)
                break;
            const auto known = front.group ? m_groups.find(front.group) : m_groups.end();
            if (known != m_groups.end() && known->second.unwritten > 0)
                --known->second.unwritten;
            delete front.packet;
            m_sendQueue.pop_front();
            m_sendOffset = 0;
        }
    }
    return true;
}

void CPacketSocket::ClearSend(int opcode)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RemoveFrames([opcode](const Queued& q) { return q.packet->opcode == opcode; });
}

std::unique_ptr<Packet> CPacketSocket::MakeOpening()
{
    return nullptr;
}

void CPacketSocket::OnConnect(int error)
{
    CAsyncSocketEx::OnConnect(error);
    if (error) {
        m_state = STATE_CLOSED;
    } else {
        std::unique_ptr<Packet> opening = MakeOpening();
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        ++m_connection;
        // Whatever waits was queued before the first connection (the end of one leaves nothing
        // queued), and nothing is sent before the state says connected.
        m_openingUnanswered = opening != nullptr;
        if (opening)
            m_sendQueue.push_front({opening.release(), 0, true});
        m_state = STATE_CONNECTED;
    }
    if (!error)
        WakeSender();
    HandleConnected();
}

uint64_t CPacketSocket::TakeEnd()
{
    const bool wasConnected = m_state.exchange(STATE_CLOSED) == STATE_CONNECTED;
    // The connection that ends is the last one made: a new one is made only after the end of the
    // one before was taken, and its number moves on only after this.
    return std::exchange(m_endUnreported, false) || wasConnected ? m_connection.load() : 0;
}

void CPacketSocket::OnHangup(int error)
{
    CAsyncSocketEx::OnHangup(error);
    // Nothing can be sent any more, and whoever asks sees the connection down at once; the peer's
    // last messages are still read and dispatched, and HandleDisconnected comes after them, with
    // the close. For what is sent the connection ends now: a handler that waits for a decision
    // bound to it learns that it was dropped without having to return first.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const bool wasConnected = m_state.exchange(STATE_CLOSED) == STATE_CONNECTED;
    if (wasConnected)
        m_endUnreported = true;
    EndConnection(wasConnected);
}

void CPacketSocket::OnClose(int error)
{
    uint64_t ended = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        ended = TakeEnd();
        EndConnection(ended != 0);
    }
    CAsyncSocketEx::OnClose(error);
    if (ended)
        HandleDisconnected(ended);
}

void CPacketSocket::OnSend(int error)
{
    if (error) {
        OnError(error);
        return;
    }
    CAsyncSocketEx::OnSend(error);
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_busy = false;
        if (m_state != STATE_CLOSED)
            m_state = STATE_CONNECTED;
    }
    WakeSender();
}

void CPacketSocket::OnReceive(int error)
{
    if (error) {
        OnError(error);
        return;
    }
    // A connection the peer ended while a handler ran is read to its end all the same, its state
    // left closed.
    const bool draining = IsDraining();
    if (m_state == STATE_CLOSED && !draining)
        return;
    if (!draining)
        m_state = STATE_CONNECTED;

    // The saved start of a header goes in front of the bytes read now.
    if (!m_receiveBuffer)
        m_receiveBuffer.reset(new char[MAX_BODY]);
    char* const buffer = m_receiveBuffer.get();
    const uint32_t saved = m_savedCount;
    const int n = Receive(buffer + saved, static_cast<int>(MAX_BODY - saved));
    if (n <= 0 || (m_state == STATE_CLOSED && !draining))
        return;
    std::memcpy(buffer, m_saved, saved);
    m_savedCount = 0;

    const uint64_t connection = m_connection;
    const uint32_t total = saved + static_cast<uint32_t>(n);
    uint32_t at = 0;
    if (Walk(buffer, total, at, connection))
        return;
    // A handler closed the connection (or a new one replaced it): the bytes left belong to the old
    // stream, and are handled only when it was put aside whole.
    if (connection != m_connection && m_restStream == connection + 1)
        FinishRest(buffer + at, total - at);
}

bool CPacketSocket::Walk(const char* bytes, uint32_t count, uint32_t& at, uint64_t stream)
{
    for (;;) {
        const uint32_t remain = count - at;
        if (remain == 0 || (!m_receivePacket && remain < 6)) {
            // An ended stream with nothing kept comes with no buffer at all.
            if (remain != 0)
                std::memcpy(m_saved, bytes + at, remain);
            m_savedCount = remain;
            return true;
        }
        if (!m_receivePacket) {
            auto* packet = new Packet(bytes + at);
            at += 6;
            if (packet->prot != PROTOCOL || packet->size > MAX_BODY) {
                const int code = packet->prot != PROTOCOL ? ERR_PROTOCOL : ERR_TOO_LARGE;
                delete packet;
                // The rest of these bytes cannot be read as frames; the rest of an ended
                // connection just ends there.
                if (stream != 0)
                    OnError(code);
                return true;
            }
            packet->pBuffer = new char[packet->size + 1];
            m_receivePacket = packet;
            m_receivedCount = 0;
        }
        const uint32_t take = std::min(m_receivePacket->size - m_receivedCount, count - at);
        std::memcpy(m_receivePacket->pBuffer + m_receivedCount, bytes + at, take);
        at += take;
        m_receivedCount += take;
        if (m_receivedCount < m_receivePacket->size)
            continue;   // nothing remains now; the next bytes go on with this body
        std::unique_ptr<Packet> complete(m_receivePacket);
        m_receivePacket = nullptr;
        m_receivedCount = 0;
        const bool goOn = PacketReceived(complete.get());
        complete.reset();
        if (!goOn || (stream != 0 && stream != m_connection))
            return false;
    }
}

void CPacketSocket::CloseKeepingRest()
{
    // The peer has closed: all it sent is here already, and is read whole now.
    EndedStream ended;
    std::unique_ptr<char[]> chunk(new char[64 * 1024]);
    for (int n; (n = Receive(chunk.get(), 64 * 1024)) > 0;)
        ended.bytes.insert(ended.bytes.end(), chunk.get(), chunk.get() + n);
    ended.endUnreported = CloseAndEnd();
    // The waiting handler's walk (its stream the number before the first of these) finds them here;
    // a connection made meanwhile that ended too, never read, comes after them.
    if (m_restStream == 0)
        m_restStream = m_connection;
    m_rests.push_back(std::move(ended));
    HoldReading(true);
}

void CPacketSocket::FinishRest(const char* bytes, uint32_t count)
{
    // What the handler's walk had not reached comes first, ahead of what was kept of its stream.
    std::vector<char>& first = m_rests.front().bytes;
    first.insert(first.begin(), bytes, bytes + count);
    // One ended stream after the other, each told ended after its messages: one that ends while
    // these are handled joins the line.
    while (!m_rests.empty()) {
        const EndedStream ended = std::move(m_rests.front());
        m_rests.pop_front();
        // Nothing of the connection up has been read (its reading is held): the frames begun are
        // this stream's, and a frame its close cut off is dropped with it.
        ResetReceive();
        m_handlingRest = true;
        uint32_t at = 0;
        Walk(ended.bytes.data(), static_cast<uint32_t>(ended.bytes.size()), at, 0);
        ResetReceive();
        m_handlingRest = false;
        if (ended.endUnreported)
            HandleDisconnected(ended.endUnreported);
    }
    m_restStream = 0;
    HoldReading(false);
}
