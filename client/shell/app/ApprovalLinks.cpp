/*
 * Fills function entries of the fax list and the main frame, so that their callers reach the
 * approval windows through them, and clears the same entries again when unlinked.
 */
#include "ApprovalLinks.h"

#include "CDlgAudit.h"
#include "CDlgBadgeGen.h"
#include "CFaxExpFrame.h"
#include "FaxListWindows.h"
#include "MainFrameServices.h"

namespace {
constexpr int ID_BADGE_GENERATOR = 32869;
} // namespace

void LinkApprovalWindows()
{
    GetFaxListWindows().openApproval = [](const Record_s& rec) { OpenFaxExpFrame(rec); };
    GetMainFrameServices().forwardAuditCheckReply = ForwardAuditCheckReply;
    GetFaxListWindows().showAuditStep = [](QWidget* owner, const AuditStepText& step) {
        // The dialog lives only for this call: its fields are filled before exec, which returns
        // once it is closed.
        CDlgAudit dialog(owner);
        dialog.m_strName = step.strUserName;
        dialog.m_strKind = step.strKind;
        dialog.m_nStep = step.nStep;
        dialog.m_bAgreed = step.bAgree;
        dialog.m_bSealed = step.bSealAgree;
        dialog.m_strBadgeName = step.strSeal;
        dialog.m_strDate = step.strData;
        dialog.m_strRemark = step.strRemark;
        dialog.exec();
    };
    // The generator belongs to no window: it makes files, it changes nothing shown.
    GetMainFrameServices().commands.insert(ID_BADGE_GENERATOR, [](QWidget*) {
        CDlgBadgeGen generator;
        generator.exec();
    });
}

// Mirrors LinkApprovalWindows entry by entry: whatever is linked there needs its line here, or it
// would stay reachable after unlinking.
void UnlinkApprovalWindows()
{
    GetFaxListWindows().openApproval = nullptr;
    GetMainFrameServices().forwardAuditCheckReply = nullptr;
    GetFaxListWindows().showAuditStep = nullptr;
    GetMainFrameServices().commands.remove(ID_BADGE_GENERATOR);
}
