#pragma once
// The exported interface of the Linkwork library: its lifecycle, the send thread, the connection
// to the fax server, the send queue, the registration of the client's windows and callbacks, and
// the window messages and callback data through which the library tells the client what changed.
// Every function is called on the client's user-interface thread, which runs a Qt event loop.
#include "WndMessages.h"

#include <cstddef>
#include <cstdint>

class Packet;
struct Record_s;

// Window messages the library sends (SendMessage, on the user-interface thread) to the windows
// registered below, each only while its target is registered.
enum : unsigned int {
    WM_LW_RELOADLISTS = 0x85C,     // main view; 0, 0: reload the lists after they arrived
    WM_LW_STATUSTEXT = 0x868,      // main frame; const QString* status text, 0
    WM_LW_ADVFILE = 0x86A,         // main frame; const QString* advertisement path, advertisement type
    WM_LW_AUDITERROR = 0x86B,      // main frame; the received Packet* of opcode 175, the window that asked (0: none)
    WM_LW_AUTOPRINT = 0x86C,       // main frame; const QString* path of a fax to print, 0
    WM_LW_USERINFOREPLY = 0x86D,   // main frame; the received Packet* of opcode 133, the window that asked (0: none)
    WM_LW_PASSWORDREPLY = 0x86E,   // main frame; the received Packet* of opcode 134, the window that asked (0: none)
    WM_LW_CHSTATUS = 0x86F,        // main frame; const ChStatus_s*, 0
    WM_LW_REGISTERREPLY = 0x870,   // main frame; the received Packet* of opcode 162, the window that asked (0: none)
    WM_LW_DISCONNECTED = 0x871,    // main frame; the number the connection that ended had (ConnectionUp), 0: told
                                   // once the requests asked on it were lost (CWaitingReplies)
    WM_LW_FAXNOTKEPT = 0x872,      // main frame; const Record_s* a fax the server counts as delivered that the
                                   // client could not keep whole, as filed; const COPFaxFile::LostFile* where
                                   // and why its pages were lost when the record is stored without them, or
                                   // 0 when the database refused the record (CClientDBManager says why)
    WM_LW_CHANGESKEPT = 0x873,     // main frame; 0, 0: the database refused to store what the server did; it is
                                   // kept and written again (once until everything kept is written)
    WM_LW_LOGONREFUSED = 0x874,    // main frame; the server's result byte refusing the log-on a connect sent again
                                   // for the user logged on, 0: the user is offline now (CClientSocket::HandleLogin)
    WM_LW_SERVERTIME = 0x875,      // main frame; 0, 0: the answer to a server time request (165) was taken, and
                                   // with it every request that time request followed
    WM_LW_NOTSTORED = 0x878,       // main frame; the client text id naming what the database refused to store
                                   // (CClientDBManager says why), a NOTSTORED_FORM: what becomes of it
    WM_LW_REQUESTLOST = 0x879,     // main frame (the log-on window for its log-on); the opcode of a request lost
                                   // with its connection that no window waited for, and whether any of it left
                                   // (CWaitingReplies::REQUEST_NOT_SENT or REQUEST_UNANSWERED)
    WM_LW_LOGINREPLY = 0x1027,     // log-on window; a heap copy (Packet*) of the 130 reply, which the receiver deletes
};
// Except for WM_LW_LOGINREPLY the data is valid during the call only.

// What becomes of a change WM_LW_NOTSTORED names.
enum NOTSTORED_FORM : int {
    NOTSTORED_ASKED = 0,    // sent by the server in answer to the log-on: asked for again at the next one
    NOTSTORED_PUSHED = 1,   // sent by the server of its own accord
    NOTSTORED_DELETION = 2, // local rows the log-on deletes (the user may no longer see them): they stay
};

// What the optional message callback receives with codes 1 to 8 (code 0 passes a LOGIN_CODE):
// 2,068 bytes, little-endian, texts UTF-16 with a terminating zero, each cut to 255 characters.
// It lives on the sender's stack: valid during the call only.
struct FaxNotify_s {
    int32_t Reserved;          // not filled; receivers ignore it
    int32_t RecID;
    int32_t FaxID;
    char16_t TradeID[256];
    char16_t Numbers[256];     // "|"-separated, or empty
    char16_t Title[256];
    int32_t SendCh;
    int32_t SendOnTime;        // 0 or 1
    char16_t SendTime[256];
};
static_assert(sizeof(FaxNotify_s) == 2068, "FaxNotify_s is a fixed 2,068-byte block");
static_assert(offsetof(FaxNotify_s, TradeID) == 12 && offsetof(FaxNotify_s, Numbers) == 524
                  && offsetof(FaxNotify_s, Title) == 1036 && offsetof(FaxNotify_s, SendCh) == 1548
                  && offsetof(FaxNotify_s, SendOnTime) == 1552 && offsetof(FaxNotify_s, SendTime) == 1556,
              "FaxNotify_s field offsets are part of the interface");

// The result of a log-on reply, as the message callback receives it (code 0) and as
// CClientSocket::ErrToLocal gives it for the server's result byte.
enum LOGIN_CODE : int {
    LOGIN_SUCCESS = 0,
    LOGIN_NOUSER = 1,          // server result 2: the user does not exist
    LOGIN_BADPASSWORD = 2,     // 3: wrong password
    LOGIN_ALREADYON = 3,       // 4: the user is already logged on
    LOGIN_DISABLED = 4,        // 14: the user is not enabled
    LOGIN_BADDOMAINUSER = 5,   // 15: wrong domain user name or password
    LOGIN_TOOMANY = 6,         // 16: as many users as allowed are logged on
    // A reply that claims success but carries no whole user record: refused, never taken for
    // a log-on of an empty user.
    LOGIN_BADREPLY = 7,
};

// Message callback codes.
enum : int {
    LW_NOTIFY_LOGIN = 0,           // data: const LOGIN_CODE*
    LW_NOTIFY_WAITSEND = 1,
    LW_NOTIFY_SENDING = 2,
    LW_NOTIFY_ARRIVED = 3,
    LW_NOTIFY_RECEIVEFAILED = 4,
    LW_NOTIFY_AUDITPASSED = 5,
    LW_NOTIFY_AUDITWAITING = 6,
    LW_NOTIFY_SENTTO = 7,
    LW_NOTIFY_FAILEDFOR = 8,
};

// What became of a group of frames (BeginConnectionGroup).
enum : int {
    LW_GROUP_PENDING = 0,          // some of its frames are still on their way
    LW_GROUP_WRITTEN = 1,          // every frame of it was written whole to its connection
    LW_GROUP_DROPPED = 2,          // none of it goes out any more
};

typedef void (*InsertRecProc)(const Record_s* record);
typedef void (*ListRemoveRecProc)(const Record_s* record);
typedef void (*UpdateTreeNumProc)(int folderId);
typedef void (*MsgCallbackProc)(int code, const void* data);

extern "C" {

// Arms the 40,000 ms keep-alive timer on the calling thread; 1, or 0 when the thread cannot run
// timers (no event loop).
int InitLinkwork(void);
// Kills the keep-alive timer and ends the database engine.
void UnInitLinkwork(void);

// (Re)starts the send thread; nonzero (the thread's handle) on success, 0 on failure.
unsigned long StartSendProc(void);
// Stops the send thread and waits for its end; nonzero when there was one to stop.
int StopSendProc(void);

// Queues a packet: handedOver false queues a copy (the caller keeps its packet), true hands it
// over. Dropped while the connection is closed.
void SendPacket(Packet* packet, bool handedOver);
// Drops every queued packet of the opcode.
void ClearSend(int opcode);
// 1 while connected, else 0.
int IsConnected(void);
// 1 while not connected yet but the connection is being made and may come up any moment (the
// server's name still being looked up, or the connection opening, within the bound of a connect,
// and no attempt failed since CreateConnect or since the connection was last up), else 0: a
// caller that finds no connection then says it is still connecting, not that connecting failed.
int IsStillConnecting(void);
// The number of the connection now up, which no later connection has; 0 while not connected. An
// answer that came by one connection holds only while that connection is up.
unsigned long long ConnectionNumber(void);
// The number of the connection what is queued now goes out on: the one up, also while the last
// messages of one that ended are still handled (when ConnectionNumber gives 0); 0 while none is up.
// The end of that connection is told with it (WM_LW_DISCONNECTED).
unsigned long long ConnectionUp(void);
// Starts a group of frames that go out on the connection of that number or not at all (queue
// them with the group through the operations that take one): dropped when that connection is not
// up as they are queued, when it ends before all of them were written (they are never sent on the
// next one), and when the server has closed its side before they are written.
unsigned int BeginConnectionGroup(unsigned long long connection);
// The group's fate so far (LW_GROUP_...); a written or dropped group is forgotten once told.
int TakeGroupFate(unsigned int group);

// Creates the socket on the machine's first IPv4 address, starts connecting to host (UTF-16,
// a name or a dotted address) and port, and starts automatic connection; 1.
int CreateConnect(const char16_t* host, int port);
// Stops automatic connection, closes the socket and stores the user's preferences row; the
// result of that store.
int CloseConnect(void);
// The end of a session's traffic, in the one order that keeps what an upload did true: the
// outbox begins no more uploads, the send thread stops (nothing more leaves), the uploads still
// queued are dropped and the connection closes, and only then is the last upload settled, its
// fate final; then the preferences row is stored. The result of that store, as CloseConnect's.
int CloseSession(void);

// Logs the user on through the connection (opens the user's database first); 0 unless connected.
int LogIn(const char16_t* user, const char16_t* password);
// Registers the message callback; 0 for null (an earlier registration stays), else 1.
int RegMsgCallback(MsgCallbackProc callback);
// Writes the numbers of the sending channels, 256 characters apart, into out; their count.
int GetSendCh(char16_t* out);

// Register (null or 0 unregisters) and return what was registered.
InsertRecProc SetInsertRec(InsertRecProc callback);
ListRemoveRecProc SetListRemoveRec(ListRemoveRecProc callback);
UpdateTreeNumProc SetUpdateTreeNum(UpdateTreeNumProc callback);
WndHandle SetMainWnd(WndHandle wnd);
WndHandle SetMainViewWnd(WndHandle wnd);
WndHandle SetLoginWnd(WndHandle wnd);

// The outbox that uploads queued faxes.
void StartSending(void);
void StopSending(void);

// Queues a TIFF file for sending; the new record's id, 0 on failure.
int SendFax(const char16_t* title, const char16_t* numbers, const char16_t* tiffPath, int sendOnTime,
            const char16_t* sendTime, int sendChannel, const char16_t* tradeId);
// Asks the server about a fax by the caller's transaction id; 1 when asked, else 0.
int GetFaxSendResult(const char16_t* tradeId);

} // extern "C"
