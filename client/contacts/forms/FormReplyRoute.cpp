#include "FormReplyRoute.h"

#include "CWaitingReplies.h"
#include "Linkwork.h"
#include "WidgetWnd.h"

FormReplyRoute::FormReplyRoute(FormReplyRoute*& open, QWidget* form, unsigned int message,
                               std::function<void(const Packet*)> onReply,
                               std::function<void(int kind, bool unanswered)> onLost)
    : m_open(open), m_message(message)
{
    m_hWnd = RegisterWidgetWnd(form, [message, onReply = std::move(onReply), onLost = std::move(onLost)](
                                         unsigned int msg, WParam wParam, LParam lParam) -> LResult {
        if (msg == message)
            onReply(reinterpret_cast<const Packet*>(wParam));
        else if (msg == WM_FORM_REQUESTLOST && onLost)
            onLost(int(wParam), lParam != CWaitingReplies::REQUEST_NOT_SENT);
        return 0;
    });
    m_open = this;
}

FormReplyRoute::~FormReplyRoute()
{
    if (m_open == this)
        m_open = nullptr;
    UnregisterMsgTarget(m_hWnd);
}

void FormReplyRoute::Ask(int kind, Packet* request)
{
    CWaitingReplies::Ask(kind, m_hWnd, request, WM_FORM_REQUESTLOST);
}

bool FormReplyRoute::IsWaiting(int kind) const
{
    return CWaitingReplies::IsWaiting(kind, m_hWnd);
}

void FormReplyRoute::Forward(const FormReplyRoute* open, const Packet* reply)
{
    if (open && reply)
        SendMessage(open->m_hWnd, open->m_message, reinterpret_cast<WParam>(reply), 0);
}

void FormReplyRoute::Answer(const FormReplyRoute* open, int kind, const Packet* reply)
{
    CWaitingReplies::TakeAnswered(kind);
    Forward(open, reply);
}
