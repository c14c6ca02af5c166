#include "NotStored.h"

#include "CClientDBManager.h"
#include "CLinkwork.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Refusals met before the main window was there (the log-on's own steps run under the log-on
// window).
std::vector<std::pair<unsigned int, NOTSTORED_FORM>> g_waiting;
// The database that refused them: another one opened meanwhile is told nothing of them.
QString g_waitingDatabase;

} // namespace

void TellNotStored(unsigned int nameId, NOTSTORED_FORM form)
{
    qWarning("The local database refused what the server sent (text %u, form %d): %s", nameId, int(form),
             qUtf8Printable(CClientDBManager::LastErrorText()));
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (IsWindow(mainWnd)) {
        SendMessage(mainWnd, WM_LW_NOTSTORED, static_cast<WParam>(nameId), static_cast<LParam>(form));
        return;
    }
    if (g_waitingDatabase != CClientDBManager::m_strDBPath)
        g_waiting.clear();
    g_waitingDatabase = CClientDBManager::m_strDBPath;
    const std::pair<unsigned int, NOTSTORED_FORM> refusal{nameId, form};
    if (std::find(g_waiting.begin(), g_waiting.end(), refusal) == g_waiting.end())
        g_waiting.push_back(refusal);
}

void TellWaitingNotStored()
{
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd) || g_waiting.empty())
        return;
    const auto waiting = std::exchange(g_waiting, {});
    if (g_waitingDatabase != CClientDBManager::m_strDBPath)
        return;
    for (const auto& [nameId, form] : waiting)
        SendMessage(mainWnd, WM_LW_NOTSTORED, static_cast<WParam>(nameId), static_cast<LParam>(form));
}
