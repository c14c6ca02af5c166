#include "FormReplyRoute.h"

#include "WidgetWnd.h"

FormReplyRoute::FormReplyRoute(FormReplyRoute*& open, QWidget* form, unsigned int message,
                               std::function<void(const Packet*)> onReply)
    : m_open(open), m_message(message)
{
    m_hWnd = RegisterWidgetWnd(form, [message, onReply = std::move(onReply)](unsigned int msg, WParam wParam,
                                                                             LParam) -> LResult {
        if (msg == message)
            onReply(reinterpret_cast<const Packet*>(wParam));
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

void FormReplyRoute::Forward(const FormReplyRoute* open, const Packet* reply)
{
    if (open && reply)
        SendMessage(open->m_hWnd, open->m_message, reinterpret_cast<WParam>(reply), 0);
}
