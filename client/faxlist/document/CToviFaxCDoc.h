#pragma once
// The document of the main window. It holds no fax data (the records live in the local
// database); it carries the commands that concern the whole mailbox: a new fax, send all, send
// and receive all (also run by the automatic send-and-receive timer) and fetching the history
// from the server. Its end stops the upload of queued faxes. A history fetch cut off with its
// connection is told. A command that needs the server says so when it cannot be asked (offline,
// with the offer of the log-on); the automatic timer then passes quietly.
#include "WndMessages.h"

#include <QString>
#include <QtGlobal>

class QWidget;

class CToviFaxCDoc {
public:
    enum : int {
        ID_NEW_FAX = 32788,
        ID_SEND_ALL = 32800,
        ID_SEND_RECEIVE_ALL = 32801,
        ID_LOAD_HISTORY = 32856,
    };
    // A send-and-receive within this many seconds of the previous one is ignored.
    static constexpr qint64 kSendReceiveGap = 10;

    // mainFrame: the main window, which routes the document's commands to it and owns its
    // messages and dialogs.
    explicit CToviFaxCDoc(QWidget* mainFrame);
    virtual ~CToviFaxCDoc();
    CToviFaxCDoc(const CToviFaxCDoc&) = delete;
    CToviFaxCDoc& operator=(const CToviFaxCDoc&) = delete;

    void OnNewFax();
    void OnSendAll();
    void OnSendReceiveAll();
    void OnLoadHistory();

    // The title is always the program's own name, whatever is asked for: the image editor finds
    // the main window by it.
    void SetTitle(const QString& title);
    QString GetTitle() const { return m_strTitle; }

    // Seconds since 1970 of the last send-and-receive carried out; 0 before the first.
    qint64 m_tLastSendReceive = 0;

protected:
    // Seconds since 1970 now.
    virtual qint64 CurrentTime() const;

private:
    void OnHistoryLost();

    QWidget* m_pMainFrame;
    WndHandle m_hWnd = 0;
    QString m_strTitle;
};

// The one document, or null while there is none.
CToviFaxCDoc* GetToviFaxCDoc();

// The automatic send and receive: timer 2 for the main window registered with the library,
// sending it command 32801 every period (a child of the application object named "2").
// Starting again replaces a running timer.
void StartAutoReceiveTimer(int minutes);
void StopAutoReceiveTimer();
void AutoReceiveTimerProc(unsigned int id);
// The period of the running timer in milliseconds; 0 when it is not running.
int AutoReceiveTimerInterval();
