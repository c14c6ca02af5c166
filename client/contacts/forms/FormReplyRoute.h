#pragma once
// How the server's answer to an account form reaches it: the main window hands the reply, with the
// window that asked, to the form's class, which sends it, as the form's own message, to that form.
// A form closed since is no longer reached: its class settles what the answer changes itself.
// A form's request waits for its answer with the connection it went out on (CWaitingReplies):
// should that connection end first, the form is told that no answer will come, and whether the
// request was dropped before it left (nothing was done) or left unanswered (the server may have
// carried it out).
#include "WndMessages.h"

#include <functional>

class Packet;
class QWidget;

class FormReplyRoute {
public:
    // wParam: the kind (opcode) of the request the connection's end left unanswered; lParam:
    // CWaitingReplies::REQUEST_NOT_SENT or REQUEST_UNANSWERED.
    enum : unsigned int { WM_FORM_REQUESTLOST = 0x102E };

    // Makes form a target of message, handled by onReply; onLost runs when a request the form asked is lost with its connection (unanswered: it left,
    // and the server may have carried it out; else it never left).
    FormReplyRoute(QWidget* form, unsigned int message,
                   std::function<void(const Packet*)> onReply, std::function<void(int kind, bool unanswered)> onLost = {});
    ~FormReplyRoute();
    FormReplyRoute(const FormReplyRoute&) = delete;
    FormReplyRoute& operator=(const FormReplyRoute&) = delete;

    // Sends a copy of the form's request, which waits for its answer on the connection up now.
    void Ask(Packet* request);
    // Whether the form's request of kind waits for its answer.
    bool IsWaiting(int kind) const;
    // The form's handle, as the answer names the window that asked.
    WndHandle Handle() const { return m_hWnd; }

    // Sends a reply that is not null, as message, to the form that asked (asker); false when that
    // form is gone (or none asked), and the reply reached no form.
    static bool Answer(WndHandle asker, unsigned int message, const Packet* reply);

private:
    WndHandle m_hWnd;
};
