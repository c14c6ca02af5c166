#pragma once
// The pane of the compose window, docked over its preview: recipients, CC, approval and seal
// flows, subject and remark, the list of source documents and the list of fax files to send.
// Convert turns the documents into fax pages with the conversion agent; Merge joins the fax files
// into the one file that is sent; selecting a fax file shows it in the window's preview. Send
// checks the fax, stores an enciphered copy and queues its record for the outbox; Save keeps it as
// a draft, which the window edits from then on. Every command of the compose window, its
// ribbon's included, is offered to this pane first. The file lists' work is CFaxNewFiles', the
// addresses' and flows' CFaxNewAddresses'; the pane ties them to its controls and the ribbon.
#include "CFaxNewAddresses.h"
#include "CFaxNewFiles.h"
#include "DialogTemplate.h"
#include "Records.h"
#include "WndMessages.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <memory>

class CFaxNewFrame;
class CToolBarList;
class QComboBox;

class CFaxNewBar : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 123 };
    enum {
        IDC_RECIPIENTS = 1080,
        IDC_CC = 1081,
        IDC_AUDITEXP = 1082,
        IDC_BADGEEXP = 1083,
        IDC_SUBJECT = 1084,
        IDC_REMARK = 1085,
        ID_MERGE = 1086,
        ID_CONVERT = 1087,
        ID_SEND = 1088,
        ID_AUDIT_FLOW = 1089,
        ID_BADGE_FLOW = 1090,
        ID_PICK_RECIPIENTS = 1091,
        ID_PICK_CC = 1092,
        IDC_SOURCE_LIST = 1093,
        IDC_FAX_LIST = 1094,
        IDC_SUBJECT_LABEL = 1104,
        IDC_REMARK_LABEL = 1105,
        ID_CHECK_SENDTIME = 1116,
        ID_SAVE = 1129,
        ID_SAVE_AS = 1130,
        ID_PRINT = 1131,
        ID_SENDTIME = 1167,
        ID_AUDITTIME = 1168,
        ID_CHECK_AUDITTIME = 1259,
        ID_CHANNEL = 1302,
        ID_CHECK_CHANNEL = 1303,
    };
    using DocConverter = CFaxNewFiles::DocConverter;

    static const DialogTemplate& Template();
    // The program's conversion agent, set once it runs; without one nothing converts.
    static void SetDocConverter(DocConverter converter);

    CFaxNewBar(CFaxNewFrame* frame, QWidget* parent = nullptr);
    ~CFaxNewBar() override;

    WndHandle Handle() const { return m_hWnd; }
    void InitPane();
    bool IsSaved() const { return m_bSaved; }

    // Whether the pane has the command; whether it may run now; whether its check box is ticked;
    // runs it (false when it cannot).
    static bool HasCommand(int nID);
    bool IsCommandEnabled(int nID) const;
    bool IsCommandChecked(int nID) const;
    bool OnCommand(int nID);

    void OnConvert();
    void OnMerge();
    void OnPrint();
    void OnSelectChannel();
    LResult OnPreviewFile();

    // Sending and saving. The checks before a send, in order; false after the first failing
    // one's message (or silently while the window lacks its time elements).
    bool ValidateSend();
    // The user's page allowance (-1 no limit, 0 none) and the pages still allowed.
    int GetTotalPageAllowance() const;
    int GetRemainingPages() const;
    // An enciphered copy of source in the user's send folder: false after a message when it
    // cannot be made; an empty source gives true and an empty path.
    bool StoreFaxFile(const QString& source, QString& stored, bool& isAudio);
    // Fills a default-constructed record of mode (0 to 5) from the pane; false while the window
    // lacks its time elements.
    bool BuildRecord(int mode, Record_s& record, const QString& path, bool isAudio);
    void OnSend();
    // Saves the fax as a draft (the draft the window edits, else a new one that the window edits
    // from then on); false when nothing was saved.
    bool OnSaveDraft();
    void OnSave();
    void OnSaveAs();

    // Addresses and flows.
    // A number and subject handed over with a file by a later start: the number (with its
    // extension after ':') joins the recipients unless one of them has that address already, and
    // a subject becomes the fax's subject. An empty one changes nothing.
    void TakeHandedAddress(const QString& number, const QString& subject);
    void OnPickRecipients();
    void OnPickCC();
    void OnAuditCondition();
    void OnBadgeCondition();
    void OnCCKillFocus();
    // Fills the pane from a record: as that draft when asDraft is set, else as a new fax made
    // from it. Without the window's time elements nothing happens; a stored file that does not
    // decipher leaves the window without a file and its boxes as they were.
    void LoadRecord(const Record_s& record, bool asDraft);

    // The channel combo's entry of a channel ("card:channel-number", at least 13 characters); the
    // entry carries the channel number as its data and the card id under kCardRole.
    static QString ChannelText(const ChannelConfig_s& channel);
    static constexpr int kCardRole = Qt::UserRole + 1;

    CToolBarList* SourceList() const { return m_wndSourceList; }
    CToolBarList* FaxList() const { return m_wndFaxList; }
    QString GetCardID() const { return m_strCardID; }
    int GetSendChannel() const { return m_nSendCh; }
    QString ControlText(int nID) const;
    bool IsEditingDraft() const { return m_bEditDraft; }
    int GetRecID() const { return m_nRecID; }
    const QStringList& DefaultCC() const { return m_addresses.DefaultCC(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The CC box losing the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LResult OnMessage(unsigned int msg, WParam wParam, LParam lParam);
    LResult OnAddFile(const QString* path, bool bRaise);
    LResult OnSetAddress(const QString* recipients, const QString* subject);
    void UpdateData(bool bSaveAndValidate);
    void SetControlText(int nID, const QString& text);
    void FillChannels();
    // Adds the combo's entry of a channel.
    static void AddChannel(QComboBox* combo, const ChannelConfig_s& channel);
    // Makes the combo show this channel, adding an entry for it when the list has none.
    void ShowChannel(const QString& strCardID, int nChannel);
    void RaiseFrame();
    // Runs the builder of the approval (bBadge false) or seal flow.
    void OnFlowBuilder(bool bBadge);
    void PickRecipients(int target);
    bool HasTimeCtrls() const;
    // A warning of the pane (caption 1647, exclamation icon).
    void ShowMessage(unsigned int textId);

    CFaxNewFrame* m_pFrame;
    WndHandle m_hWnd = 0;
    bool m_bSaved = true;
    QString m_strCardID;
    int m_nSendCh = -1;
    bool m_bAuditTime = false;
    bool m_bSendTime = false;
    bool m_bSetChannel = false;
    QSize m_sizeMin;
    CToolBarList* m_wndSourceList = nullptr;
    CToolBarList* m_wndFaxList = nullptr;
    // The two file lists and what they hold; the addresses and flows.
    std::unique_ptr<CFaxNewFiles> m_files;
    CFaxNewAddresses m_addresses;
    QString m_strSubjectLabel;
    QString m_strSubject;
    QString m_strRemarkLabel;
    QString m_strRemark;
    bool m_bEditDraft = false;
    int m_nRecID = -1;
    Record_s m_LoadedRecord;
};
