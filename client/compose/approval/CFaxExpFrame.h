#pragma once
// The approval window: one fax waiting for the user's decision, in a top-level window with a
// ribbon (submit, save as, print), the approval pane docked at the top and the pages below, on
// which the user stamps his seals. Several can be open at once, each on a copy of its record; each
// is listed in g_FaxExpFrames from its creation until it closes.
#include "CPaneFrame.h"
#include "Records.h"
#include "WndMessages.h"

#include <list>

class CFaxExpBar;
class CMFCRibbonBar;
class Packet;

class CFaxExpFrame : public CPaneFrame {
    Q_OBJECT
public:
    enum {
        ID_FAXEXP_PANE = 32786,
    };

    explicit CFaxExpFrame(QWidget* parent = nullptr);
    ~CFaxExpFrame() override;

    // Shows a copy of the record in the pane and its pages in the viewer.
    void LoadRecord(const Record_s& rec);
    CFaxExpBar* FaxExpBar() const { return m_wndFaxExpBar; }
    CMFCRibbonBar* RibbonBar() const { return m_wndRibbonBar; }

    // Commands go to the pane.
    bool OnCommand(int nID);
    // Enables the ribbon's buttons and the pane's as their commands allow now; in a seal step the
    // opinion follows the stamped seals; the lock indicators follow the keys.
    void UpdateCommandUI() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();
    void CreateRibbon();
    void LeaveFrameList();

    CFaxExpBar* m_wndFaxExpBar = nullptr;
    CMFCRibbonBar* m_wndRibbonBar = nullptr;
};

// The open approval windows, oldest first.
extern std::list<CFaxExpFrame*> g_FaxExpFrames;

// A new approval window on a copy of the record, shown; deleted when it closes.
CFaxExpFrame* OpenFaxExpFrame(const Record_s& rec);
// Repaints every open approval window with all its children (the look changed).
void RedrawFaxExpFrames();
// Closes every open approval window, newest first.
void CloseFaxExpFrames();
// A pre-check reply of the server, for the approval pane that asked (asker).
void ForwardAuditCheckReply(const Packet* packet, WndHandle asker);
