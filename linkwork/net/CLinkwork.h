#pragma once
// The library's shared state for its own operations: the one connection and the registered
// windows and callbacks, each call skipped when nothing is registered.
#include "WndMessages.h"

#include <cstdint>

struct Record_s;
class CClientSocket;
class QString;

class CLinkwork {
public:
    static constexpr unsigned int KEEPALIVE_INTERVAL_MS = 40000;
    static constexpr uint8_t OP_KEEPALIVE = 128;

    static CClientSocket& Connection();

    static WndHandle MainWnd();
    static WndHandle MainViewWnd();
    static WndHandle LoginWnd();

    static void InsertRec(const Record_s& record);
    static void ListRemoveRec(const Record_s& record);
    static void UpdateTreeNum(int folderId);
    static bool HasMsgCallback();
    static void NotifyMsg(int code, const void* data);
    // Fills one text of a FaxNotify_s: at most 255 characters and a terminating zero.
    static void CopyNotifyText(char16_t (&field)[256], const QString& text);

    // One keep-alive: opcode 128 with an empty body, queued only while connected.
    static void KeepAlive();
    // The keep-alive timer's id; 0 while not armed.
    static unsigned int KeepAliveTimer();
    // Send threads currently running.
    static int SendThreadCount();
};
