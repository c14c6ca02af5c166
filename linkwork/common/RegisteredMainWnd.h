#pragma once
// The client's main window as registered with the library (SetMainWnd): the owner of the
// library's message boxes when a caller gives none, and the receiver of its status messages.
#include "MsgBox.h"

void SetRegisteredMainWnd(MsgBox::Owner wnd);
// 0 when no main window is registered.
MsgBox::Owner GetRegisteredMainWnd();
