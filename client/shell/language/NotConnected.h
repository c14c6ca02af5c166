#pragma once
// The one way the client tells the user that the server cannot be asked now: while the connection
// is still being made (the server's name being looked up, the connection opening) it says so, since
// the connection may come up a moment later; only otherwise that connecting failed.
#include <QString>

class QWidget;

// "正在连接服务器，请稍候再试。" while the connection is being made, else "连接服务器失败。".
QString NotConnectedText();
// Shows that text in a warning box over owner.
void WarnNotConnected(QWidget* owner);
