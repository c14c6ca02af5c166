// Arbitrary answers to the approval pre-check (175) as the approval pane reads them: the open pane
// of a fax whose current approval step is the logged-on user 7's submits (its question goes out on
// a connection to a peer that never answers, and is dropped from the queue at once), and the answer
// is handed on as the main window hands it, to the pane that asked, which the list of waiting
// requests names. The pane waits no more
// after it, may submit again, and says something exactly for the refusals it knows (11 already
// approved, 12 approval step done, 13 seal step done); a yes goes to the commit, which without the
// pages of a fax shown ends there. An empty answer is taken as nothing said. Any read outside a
// buffer, leak or crash is a finding.
#include "CClientDBManager.h"
#include "CFaxExpBar.h"
#include "CServer.h"
#include "CWaitingReplies.h"
#include "FuzzCheck.h"
#include "FuzzConnection.h"
#include "FuzzWidgetProcess.h"
#include "Linkwork.h"
#include "Packet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

CFaxExpBar* g_pPane = nullptr;

void Feed(const uint8_t* body, size_t size)
{
    g_pPane->OnSubmit();
    check(g_pPane->IsChecking());
    // Nothing reads the connection: the questions must not pile up in its queue.
    ClearSend(175);
    Packet answer(175, static_cast<unsigned int>(size), 0xF3, false);
    if (size > 0)
        std::memcpy(answer.pBuffer, body, size);
    CFaxExpBar::ForwardAuditCheckReply(&answer, CWaitingReplies::TakeAnswered(175));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartWidgetFuzzProcess(argc, argv);
    if (!CClientDBManager::ConnectDB(QStringLiteral("approver")))
        std::abort();
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = QStringLiteral("approver");
    CServer::SetUserInfo(user, true);
    // Online: offline a Submit offers the log-on instead of asking.
    CServer::SetLogMode(LOGIN_ONLINE);
    Record_s fax;
    fax.FaxID = 4001;
    fax.Type = QStringLiteral("01");
    fax.CheckExp = QStringLiteral("U8\u2192U7");
    fax.StepNum = 1;
    g_pPane = new CFaxExpBar(nullptr);
    g_pPane->InitPane();
    g_pPane->LoadRecord(fax);
    g_pPane->show();
    g_pPane->grab();
    ConnectToSilentPeer();
    // Each answer once, so that what a run keeps made on first use (the message texts' fonts) is
    // made here and a run keeps only its own.
    for (uint8_t result : {0, 11, 12, 13, 1}) {
        const uint8_t answer[] = {result};
        Feed(answer, 1);
    }
    Feed(nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TakeShownBoxes();
    Feed(data, size);
    check(!g_pPane->IsChecking());
    check(g_pPane->IsCommandEnabled(CFaxExpBar::ID_SUBMIT));
    const bool refusal = size > 0 && (data[0] == 11 || data[0] == 12 || data[0] == 13);
    check(TakeShownBoxes() == (refusal ? 1 : 0));
    return 0;
}
