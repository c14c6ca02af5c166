#pragma once
// The approval pane, docked over the fax's pages in the approval window: the fax's addresses,
// subject, remark, flows and times, the user's opinion and reason, and the approval history. It
// decides from the record's flows whether the logged-on user acts on its current approval step,
// its current seal step or both, offers the seals to stamp, asks the server whether the decision
// may still be made (Submit), and on its yes commits it: the decision goes to the server on the
// connection the yes came by, and once all of it was written there the stamped copy replaces the
// stored fax and the record moves to the agreed or disagreed folder.
//
// Several approval windows may ask at once: each reply goes to the pane that asked first and has
// not had its answer (one connection keeps the order of requests and replies); a pane that closes
// while it waits keeps its place, and the answer meant for it is dropped, never handed to the
// pane behind. A pane asks once at a time: Submit waits for the answer. When a connection
// ends, no answer comes for the questions asked on it: they leave the queue and each pane that
// asked says so and may submit again; a question asked on a connection made since waits on.
#include "CFaxDetailsPane.h"
#include "CFaxPreview.h"
#include "WndMessages.h"

#include <QStringList>

class CFaxPreviewFrame;
class Packet;
class QComboBox;

class CFaxExpBar : public CFaxDetailsPane {
    Q_OBJECT
public:
    enum { IDD = 131 };
    enum {
        ID_SUBMIT = 1098,
        ID_SELECT_SEAL = 1097,
        ID_SAVE_AS = 1130,
        ID_PRINT = 1131,
        IDC_OPINION = 1095,
        IDC_REASON = 1096,
    };
    // wParam: the reply packet of the pre-check, valid during the call.
    enum { WM_AUDIT_CHECKREPLY = 0x102C };
    // The pane's pre-check was lost with the connection (CWaitingReplies tells it).
    enum { WM_AUDIT_CHECKLOST = 0x102D };

    static const DialogTemplate& Template();

    // previewFrame: the window's page viewer frame, or null when the window has none.
    explicit CFaxExpBar(CFaxPreviewFrame* previewFrame, QWidget* parent = nullptr);
    ~CFaxExpBar() override;

    // Opinion choices, history columns, the name caches.
    void InitPane();
    // Shows a copy of the record and decides the user's steps and seals.
    void LoadRecord(const Record_s& rec);
    const Record_s& GetRecord() const { return m_Record; }

    // The step rules, for the user given (the pane passes the logged-on user).
    static bool IsMyAuditStep(const QString& exp, int step, const UserInfo_s& user);
    static bool IsMyBadgeStep(const QString& exp, int step, const UserInfo_s& user);
    // The seal ids, as written, that the step asks of the user, in term order without repeats.
    static void CollectStepBadgeIds(QStringList& ids, const QString& exp, int step, const UserInfo_s& user);
    static bool ContainsText(const QStringList& texts, const QString& text);
    static bool IsBadgeStamped(const CFaxPreview::SealBadgeList& seals, const QString& id);
    static bool HasRequiredSeals(const QStringList& ids, const CFaxPreview::SealBadgeList& seals);

    static bool HasCommand(int nID);
    bool IsCommandEnabled(int nID) const;
    bool OnCommand(int nID);

    // Makes the opinion follow the stamped seals in a seal step (run at every command update).
    void OnUpdateSelectSeal();
    void OnSubmit();
    void OnSelectSeal();
    void OnSaveAs();
    void OnPrint();
    LResult OnAuditCheckReply(const Packet* packet);
    void CommitAudit();

    // Hands a pre-check reply to the pane that asked (dropped when that pane has closed); nothing
    // when none asked or the packet is null.
    static void ForwardAuditCheckReply(const Packet* packet, WndHandle pane);
    // Its window closed: no message reaches the pane from here on, so that the answer still due
    // to it is dropped rather than acted on by a window the user no longer sees.
    void StopMessages();
    // Whether the pane waits for the answer to its pre-check.
    bool IsChecking() const { return m_bChecking; }
    // The pane's handle, as the answer to its pre-check names the pane that asked.
    WndHandle Handle() const { return m_hWnd; }

    bool m_bAuditStep = false;
    bool m_bBadgeStep = false;
    QStringList m_arrBadgeIds;
    CFaxPreview::SealBadgeList m_arrSeals;
    QString m_strReason;

    QComboBox* OpinionCombo() const { return m_pOpinion; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CFaxPreview* Preview() const;
    // Writes the stamped copy, enciphered, beside the stored fax (beside: its path, empty when the
    // stored file itself was stamped); false when it cannot.
    bool PrepareStampedCopy(const UserInfo_s& user, QString& beside);
    // Puts that copy in place of the stored fax; false when it cannot (the copy is removed).
    bool PlaceStampedCopy(const QString& beside);
    // Runs the window's events until the connection's group of frames was written whole or
    // dropped; its fate (LW_GROUP_...), pending only when the program is ending.
    static int AwaitGroup(unsigned int group);
    void MoveRecord(bool bAgree);
    // Waiting for a pre-check answer, or for the decision to go out, or not; Submit follows.
    void SetChecking(bool bChecking);
    void SetSending(bool bSending);
    void UpdateSubmit();
    void OnAuditCheckLost();

    CFaxPreviewFrame* m_pPreviewFrame;
    QComboBox* m_pOpinion = nullptr;
    Record_s m_Record;
    bool m_bChecking = false;
    bool m_bSending = false;
    WndHandle m_hWnd = 0;
};
