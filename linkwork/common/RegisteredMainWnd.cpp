#include "RegisteredMainWnd.h"

#include <atomic>

namespace {
// Read from the send and connect threads too, written on the user-interface thread.
std::atomic<MsgBox::Owner> g_mainWnd{0};
}

void SetRegisteredMainWnd(MsgBox::Owner wnd)
{
    g_mainWnd.store(wnd);
}

MsgBox::Owner GetRegisteredMainWnd()
{
    return g_mainWnd.load();
}
