#pragma once
// Numbered window messages between the library and the program's windows. A window (or any
// object with a thread that runs an event loop) registers a handler and receives a handle;
// senders only ever hold the number, so a closed window's handle can never reach freed memory:
// a zero or stale handle is skipped and answers 0.
#include <QtGlobal>
#include <cstdint>
#include <functional>

class QObject;

using WndHandle = quintptr;   // 0 = no window; numbers are never reused
using WParam = quintptr;
using LParam = qintptr;
using LResult = qintptr;
using MsgHandler = std::function<LResult(unsigned int msg, WParam wParam, LParam lParam)>;

// A menu command sent to a window: wParam the command id, lParam 0.
enum : unsigned int { WM_COMMAND = 0x0111 };

// Registers a handler that runs on the calling thread, which must run an event loop for
// messages from other threads. With an owner the registration ends when the owner is destroyed.
WndHandle RegisterMsgTarget(QObject* owner, MsgHandler handler);
// Ends a registration; blocked senders of it return 0 and queued posts are dropped.
// Returns false for a handle that was not registered.
bool UnregisterMsgTarget(WndHandle handle);
bool IsWindow(WndHandle handle);

// On the target's thread the handler runs at once; from another thread the call is queued to
// the target's thread and the sender waits for the handler's result.
LResult SendMessage(WndHandle handle, unsigned int msg, WParam wParam = 0, LParam lParam = 0);
// Queues the message for the target's event loop and returns at once; false when the handle is
// not registered. A target that goes away before the message is delivered never sees it.
bool PostMessage(WndHandle handle, unsigned int msg, WParam wParam = 0, LParam lParam = 0);
