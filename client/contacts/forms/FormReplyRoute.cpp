/*
 * Ties a form to the messages that bring its server answers. The constructor registers a handler
 * under a window handle, Ask sends a request in that handle's name, and Answer later finds the
 * form by it. The destructor withdraws the handle, after which the handler is no longer a target.
 */
#include "FormReplyRoute.h"

#include "CWaitingReplies.h"
#include "Linkwork.h"
#include "WidgetWnd.h"

FormReplyRoute::FormReplyRoute(QWidget* form, unsigned int message, std::function<void(const Packet*)> onReply,
                               std::function<void(int kind, bool unanswered)> onLost)
{
    // The handler owns both callbacks and holds no pointer to the route itself.
    m_hWnd = RegisterWidgetWnd(form, [message, onReply = std::move(onReply), onLost = std::move(onLost)](
                                         unsigned int msg, WParam wParam, LParam lParam) -> LResult {
        if (msg == message)
            onReply(reinterpret_cast<const Packet*>(wParam));
        else if (msg == WM_FORM_REQUESTLOST && onLost)
            onLost(int(wParam), lParam != CWaitingReplies::REQUEST_NOT_SENT);
        return 0;
    });
}

FormReplyRoute::~FormReplyRoute()
{
    UnregisterMsgTarget(m_hWnd);
}

void FormReplyRoute::Ask(Packet* request)
{
    CWaitingReplies::Ask(request, m_hWnd, WM_FORM_REQUESTLOST);
}

bool FormReplyRoute::IsWaiting(int kind) const
{
    return CWaitingReplies::IsWaiting(kind, m_hWnd);
}

bool FormReplyRoute::Answer(WndHandle asker, unsigned int message, const Packet* reply)
{
    if (!reply || !asker || !IsWindow(asker))
        return false;
    SendMessage(asker, message, reinterpret_cast<WParam>(reply), 0);
    return true;
}
