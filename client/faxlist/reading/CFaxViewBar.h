#pragma once
// The details pane of the reading window, docked over its pages: who sent the fax and to whom,
// its subject and remark, its approval and seal flows with names, its times and, when the fax has
// been through approval, the history of its steps. It handles the window's fax commands: reply,
// forward, block the sender's number, mark read or unread, print.
#include "CFaxDetailsPane.h"

class CFaxPreviewFrame;

class CFaxViewBar : public CFaxDetailsPane {
    Q_OBJECT
public:
    enum { IDD = 127 };
    // Commands of the reading window's ribbon that the pane handles.
    enum {
        ID_FAX_REPLY = 32811,
        ID_FAX_FORWARD = 32842,
        ID_FAX_BLOCKNUMBER = 32822,
        ID_FAX_MARKREAD = 32824,
        ID_FAX_MARKUNREAD = 32826,
        ID_FAX_PRINT = 1131,
    };

    static const DialogTemplate& Template();

    // previewFrame: the window's page viewer frame, or null when the window has none.
    explicit CFaxViewBar(CFaxPreviewFrame* previewFrame, QWidget* parent = nullptr);

    // Minimum size, history columns and the name caches.
    void InitPane() { InitDetails(); }
    // Shows a copy of the record: its details, its pages and its approval history.
    void SetRecord(const Record_s& rec);
    const Record_s& GetRecord() const { return m_recFax; }
    // Why the record's pages are not shown, when that is no fault of the fax: they were never
    // stored, or there is no room for their readable copy. Empty otherwise.
    const QString& PagesNotice() const { return m_strPagesNotice; }

    // Whether the pane has the command; whether it may run now; runs it (false when it cannot).
    static bool HasCommand(int nID);
    bool IsCommandEnabled(int nID) const;
    bool OnCommand(int nID);

    void OnReply();
    void OnForward();
    void OnBlockNumber();
    void OnMarkRead();
    void OnMarkUnread();
    void OnPrint();

    // Enabling rules, without a window: printing needs a shown page, and a fax of the fax hall
    // also the print permission; blocking needs a sender number that is not blocked yet (as the
    // list blocks it: without its extension) and a connection.
    static bool IsPrintEnabled(int nPageCount, bool bMayPrint, int folderId);
    static bool IsBlockNumberEnabled(const QString& sendNum, bool bConnected);
    // What reply and forward hand to a new compose window: the reply goes to the sender under
    // "回复:<subject>"; the forward has no recipient. Both carry the fax's file and remark.
    static Record_s MakeReplyRecord(const Record_s& rec);
    static Record_s MakeForwardRecord(const Record_s& rec);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillHistory();
    void MarkStoredRecord(bool bRead);
    // Opens a compose window on the record, then closes this reading window.
    void HandToCompose(const Record_s& rec);

    CFaxPreviewFrame* m_pPreviewFrame;
    Record_s m_recFax;
    QString m_strPagesNotice;
};
