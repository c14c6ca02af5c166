#pragma once
// How the server's answer to an account form reaches it: the main window hands the reply to the
// form's class, which sends it, as the form's own message, to the one form of that class that is
// open. Without an open form the reply is dropped; a form being destroyed is no longer reached.
#include "WndMessages.h"

#include <functional>

class Packet;
class QWidget;

class FormReplyRoute {
public:
    // Makes form a target of message, handled by onReply, and the open form of its class (open).
    FormReplyRoute(FormReplyRoute*& open, QWidget* form, unsigned int message,
                   std::function<void(const Packet*)> onReply);
    ~FormReplyRoute();
    FormReplyRoute(const FormReplyRoute&) = delete;
    FormReplyRoute& operator=(const FormReplyRoute&) = delete;

    // Sends a reply that is not null to the open form, when there is one.
    static void Forward(const FormReplyRoute* open, const Packet* reply);

private:
    FormReplyRoute*& m_open;
    unsigned int m_message;
    WndHandle m_hWnd;
};
