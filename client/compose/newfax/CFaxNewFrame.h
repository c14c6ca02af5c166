#pragma once
// The compose window: a top-level window with a ribbon (send, save, print, the sending options
// and the fax server's clock), the compose pane docked at the top and the preview of the selected
// fax file below. Any number can be open; each is listed in g_FaxNewFrames from its creation until
// it closes, and the one made last is g_pFaxNewFrame, which takes files handed over by a later
// start of the program.
#include "CPaneFrame.h"
#include "Records.h"

#include <QTime>

#include <list>
#include <memory>
#include <vector>

class CFaxNewBar;
class CMFCRibbonBar;
class CMFCRibbonDateTime;
class CRibbonClock;
class QComboBox;
class QTimer;

class CFaxNewFrame : public CPaneFrame {
    Q_OBJECT
public:
    enum {
        IDR_FRAME = 114,
        ID_CLOCK = 1227,
        ID_FAXNEW_PANE = 32786,
        // The clock's timer.
        ID_CLOCK_TIMER = 1,
    };

    explicit CFaxNewFrame(QWidget* parent = nullptr);
    ~CFaxNewFrame() override;

    // The pane of the window.
    CFaxNewBar* FaxNewBar() const { return m_wndFaxNewBar; }
    CMFCRibbonBar* RibbonBar() const { return m_wndRibbonBar; }

    // Fills the pane from a record: as that draft, or as a new fax made from it.
    void LoadRecord(const Record_s& record, bool asDraft);
    // Commands go to the pane first; the window has none of its own.
    bool OnCommand(int nID);
    // Enables and checks every ribbon element as its command allows now; the lock indicators
    // follow the keys.
    void UpdateCommandUI() override;
    // Shows the fax server's time: the local time moved by the server's difference.
    void OnTimer();
    // The server's local time of day when the local clock reads now (seconds since 1970).
    static QTime ServerTime(qint64 now);

    // Elements owned by the ribbon, null until it has them.
    CMFCRibbonDateTime* m_pSendTimeCtrl = nullptr;
    CMFCRibbonDateTime* m_pAuditTimeCtrl = nullptr;
    CRibbonClock* m_pClock = nullptr;
    QComboBox* m_pChannelCombo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();
    void CreateRibbon();
    void LeaveFrameList();

    CFaxNewBar* m_wndFaxNewBar = nullptr;
    CMFCRibbonBar* m_wndRibbonBar = nullptr;
    QTimer* m_pClockTimer = nullptr;
    // The ribbon's elements made by the window (the ribbon only shows them).
    std::vector<std::unique_ptr<CMFCRibbonDateTime>> m_dateTimes;
    std::unique_ptr<CRibbonClock> m_clock;
};

// The open compose windows, oldest first, and the one made last (null once it closed).
extern std::list<CFaxNewFrame*> g_FaxNewFrames;
extern CFaxNewFrame* g_pFaxNewFrame;

// A new compose window, shown (the caller sets g_bComposePreview first); deleted when it closes.
CFaxNewFrame* CreateFaxNewFrame();
// A compose window on a record: as that draft, or as a new fax made from it. A draft that an open
// window edits is not opened a second time: that window comes up.
void OpenFaxNewFrame(const Record_s& record, bool asDraft);
// Repaints every open compose window with all its children (the look changed).
void RedrawFaxNewFrames();
// Hands a file (as by a later start of the program) to the compose window made last and brings
// that window up; false when there is none.
bool AddFileToLastFaxNewFrame(const QString& file);
// Hands the number and subject that came with those files to the same window
// (CFaxNewBar::TakeHandedAddress); false when there is none.
bool AddressLastFaxNewFrame(const QString& number, const QString& subject);
// Asks every open compose window to close, newest first; each may keep itself open (its user
// cancelled its draft question): false then.
bool CloseFaxNewFrames();
