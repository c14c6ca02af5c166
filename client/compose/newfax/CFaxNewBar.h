#pragma once
// The pane of the compose window, docked over its preview: recipients, CC, approval and seal
// flows, subject and remark, the list of source documents and the list of fax files to send.
// Convert turns the documents into fax pages with the conversion agent; Merge joins the fax files
// into the one file that is sent; selecting a fax file shows it in the window's preview. Every
// command of the compose window, its ribbon's included, is offered to this pane first.
#include "DialogTemplate.h"
#include "Records.h"
#include "WndMessages.h"

#include <QDialog>
#include <QSize>

#include <functional>
#include <vector>

class CFaxNewFrame;
class CToolBarList;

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
    // Converts a document into a fax TIFF; false when it cannot.
    using DocConverter = std::function<bool(const QString& source, const QString& target)>;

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

    // The channel combo's entry of a channel ("card:channel-number", at least 13 characters), and
    // the card and channel read back from an entry; false when it has no "card:channel" part.
    static QString ChannelText(const ChannelConfig_s& channel);
    static bool ParseChannelText(const QString& text, QString& strCardID, int& nChannel);

    CToolBarList* SourceList() const { return m_wndSourceList; }
    CToolBarList* FaxList() const { return m_wndFaxList; }
    QString GetCardID() const { return m_strCardID; }
    int GetSendChannel() const { return m_nSendCh; }
    QString ControlText(int nID) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LResult OnMessage(unsigned int msg, WParam wParam, LParam lParam);
    LResult OnAddFile(const QString* path, bool bRaise);
    LResult OnSetAddress(const QString* recipients, const QString* subject);
    void UpdateData(bool bSaveAndValidate);
    void SetControlText(int nID, const QString& text);
    void FillChannels();
    // Merges the fax files into one new file of the user's send folder; empty when a step failed.
    QString MergeFaxFiles(const QStringList& files) const;
    void RaiseFrame();

    CFaxNewFrame* m_pFrame;
    WndHandle m_hWnd = 0;
    bool m_bSaved = true;
    QString m_strCardID;
    int m_nSendCh = -1;
    bool m_bAuditTime = false;
    bool m_bHasFlow = false;
    bool m_bSendTime = false;
    bool m_bSetChannel = false;
    QString m_strWorkFile;
    QSize m_sizeMin;
    CToolBarList* m_wndSourceList = nullptr;
    CToolBarList* m_wndFaxList = nullptr;
    QString m_strRecipients;
    QString m_strCC;
    QString m_strAuditExp;
    QString m_strBadgeExp;
    QString m_strSubjectLabel;
    QString m_strSubject;
    QString m_strRemarkLabel;
    QString m_strRemark;
};
