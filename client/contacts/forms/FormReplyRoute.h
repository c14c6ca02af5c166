#pragma once
// How the server's answer to an account form reaches it: the main window hands the reply to the
// form's class, which sends it, as the form's own message, to the one form of that class that is
// open. Without an open form the reply is dropped; a form being destroyed is no longer reached.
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

    // Makes form a target of message, handled by onReply, and the open form of its class (open);
    // onLost runs when a request the form asked is lost with its connection (unanswered: it left,
    // and the server may have carried it out; else it never left).
    FormReplyRoute(FormReplyRoute*& open, QWidget* form, unsigned int message,
                   std::function<void(const Packet*)> onReply, std::function<void(int kind, bool unanswered)> onLost = {});
    ~FormReplyRoute();
    FormReplyRoute(const FormReplyRoute&) = delete;
    FormReplyRoute& operator=(const FormReplyRoute&) = delete;

    // Sends a copy of the form's request of kind, which waits for its answer on the connection up
    // now.
    void Ask(int kind, Packet* request);
    // Whether the form's request of kind waits for its answer.
    bool IsWaiting(int kind) const;

    // Sends a reply that is not null to the open form, when there is one.
    static void Forward(const FormReplyRoute* open, const Packet* reply);
    // An answer of kind came: the oldest request of that kind no longer waits, and the reply goes
    // on as Forward sends it.
    static void Answer(const FormReplyRoute* open, int kind, const Packet* reply);

private:
    FormReplyRoute*& m_open;
    unsigned int m_message;
    WndHandle m_hWnd;
};
