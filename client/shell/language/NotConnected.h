#pragma once
// The one way the client tells the user that the server cannot be asked now: while the connection
// is still being made (the server's name being looked up, the connection opening) it says so, since
// the connection may come up a moment later; only otherwise that connecting failed. While the user
// is offline (working offline, or the server refused the log-on a reconnection sent) the client
// asks the server nothing: a command that needs the server says so and offers the log-on.
#include <QString>

#include <functional>

class QWidget;

// "正在连接服务器，请稍候再试。" while the connection is being made, else "连接服务器失败。".
QString NotConnectedText();
// Shows that text in a warning box over owner.
void WarnNotConnected(QWidget* owner);
// For a command that needs the server: true when the server can be asked now. Otherwise the user
// hears why over owner: offline, with the offer of the log-on (when one is set; true when the user
// took it and is online now), else as WarnNotConnected.
bool CanAskServerOrWarn(QWidget* owner);
// A fax queued while the user is offline waits for a log-on: said once, over owner, with the offer
// of the log-on when one is set. Nothing while online.
void TellQueuedWhileOffline(QWidget* owner);
// How the program offers the log-on to a user offline, with the text that says why (null: none).
void SetLogOnOffer(std::function<void(QWidget* owner, const QString& text)> offer);
