#pragma once
// The library's one connection to the fax server: created on one of the machine's own IPv4
// addresses, reconnected automatically (a 1,000 ms timer on the user-interface thread) while the
// connection is down, logged on again at every connect (the log-on at the head of the queue, ahead
// of everything queued before), and the dispatcher of every complete packet received, by opcode.
#include "CPacketSocket.h"
#include "Linkwork.h"

#include <QElapsedTimer>
#include <string>
#include <vector>

class CClientSocket : public CPacketSocket {
public:
    static constexpr unsigned int AUTO_CONNECT_INTERVAL_MS = 1000;
    // How long a connect (its host look-up included) may take before automatic connection gives it
    // up and starts another.
    static constexpr unsigned int CONNECT_BOUND_MS = 30000;

    CClientSocket();
    ~CClientSocket() override;

    using CPacketSocket::Connect;
    // Stores the address list and creates the socket on its first entry (an empty entry: unbound).
    bool Create(const std::vector<std::string>& addresses);
    // Creates the socket on the next entry of the stored list, round the list, skipping the entries
    // from which the server last connected to cannot be reached; unbound when none can.
    bool Create();
    // Whether a socket bound to local (dotted; empty: unbound) can reach server (network byte
    // order): a loopback address reaches only this machine's loopback addresses, and those are
    // reached from loopback.
    static bool CanReach(const std::string& local, uint32_t server);
    // Stores host and port and starts connecting to them.
    bool Connect(const std::string& host, unsigned int port);
    bool Connect();

    void StartAutoConnect();
    void StopAutoConnect();
    // The bound on a connect under way (CONNECT_BOUND_MS unless set).
    void SetConnectBound(unsigned int ms) { m_connectBoundMs = ms; }
    // Whether the connection is being made and may come up any moment: a connect is under way (its
    // name being looked up, or the connection opening) within its bound, and no attempt failed
    // since the connection was set up (the first Create) or was last up.
    bool IsStillConnecting() const;
    bool IsAutoConnecting() const { return m_autoConnectTimer != 0; }
    // The automatic connection's timer; 0 while it is off.
    unsigned int AutoConnectTimer() const { return m_autoConnectTimer; }

    // Asks the client's main view to reload its lists (when one is registered).
    static void UpdateLocal();

    // The library's own handling of a log-on reply (when no log-on window is registered): stores
    // the user, starts the database synchronisation and the requests that follow a log-on. True
    // for a successful log-on. A reply while a user is logged on answers the log-on a connect sent
    // again: accepted, what was lost before is asked again and the outbox starts; refused,
    // the user is offline (no log-on at later connects, no automatic connection, the connection
    // closed) and the main window is told (WM_LW_LOGONREFUSED).
    static bool HandleLogin(Packet* reply);
    // Whether the server's result refuses a log-on sent again at a connect.
    static bool IsReLogOnRefused(int result);
    // Whether the log-on this connection opened with waits for its answer: the server would drop
    // what goes before it is accepted.
    bool IsReLogOnPending() const { return m_reLogOnPending; }
    static LOGIN_CODE ErrToLocal(int result);

    // The list replies: each read whole, then applied to its local table in one go (a reply cut
    // short, or status 1, changes nothing; status 1 shows the list's warning).
    static void PacketGetContacts(Packet* packet);
    static void PacketGetUsers(Packet* packet);
    static void PacketGetBadges(Packet* packet);
    static void PacketGetFooters(Packet* packet);
    static void PacketGetCovers(Packet* packet);
    static void PacketGetOrgs(Packet* packet);
    static void PacketGetBlackLists(Packet* packet);
    static void PacketGetInternalCode(Packet* packet);
    static void PacketGetInternationalCode(Packet* packet);
    static void PacketGetProp(Packet* packet);
    // The pushes that keep server state: the synchronisation marker (139), the fax-hall marker
    // (192), and a replaced fax picture (173) copied onto every local fax with that server id.
    static void PacketDBSync(Packet* packet);
    static void PacketHallUpdateSync(Packet* packet);
    static void PacketFaxPicUpdate(Packet* packet);

    // The dispatcher; false only for a null packet.
    bool PacketReceived(Packet* packet) override;

protected:
    // Notes whether the attempt failed.
    void HandleConnected() override;
    // The log-on again, while a user is logged on.
    std::unique_ptr<Packet> MakeOpening() override;
    // The requests asked on the connection that ended and not answered are lost: the server
    // answers a request only on the connection it came by (none of them goes out on another). Each
    // is lost by its rule (CWaitingReplies); then the main frame is told which connection ended.
    void HandleDisconnected(uint64_t connection) override;
    // A framing error leaves a stream that cannot be read as frames any more: the connection is
    // closed and automatic connection opens a new one and logs on again.
    void OnError(int code) override;

private:
    void AutoConnectTick();
    bool ConnectBoundExpired() const;
    void OnLoginReply(Packet* packet);
    static void TakeReLogOnReply(int result);
    static void ForwardToMainFrame(unsigned int msg, Packet* packet, WndHandle asker);
    static void HandleServerTime(Packet* packet);

    std::string m_host;
    unsigned int m_port = 0;
    QElapsedTimer m_connectClock;   // since the last connect started
    unsigned int m_connectBoundMs = CONNECT_BOUND_MS;
    bool m_attemptFailed = false;   // since the first Create or the last connection
    std::vector<std::string> m_addresses;
    size_t m_addressIndex = 0;
    unsigned int m_autoConnectTimer = 0;
    bool m_reLogOnPending = false;
};
