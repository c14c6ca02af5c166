#pragma once
// The reading window: one fax in a top-level window of its own, with a ribbon of the fax's
// commands (reply, forward, block the sender's number, mark read or unread, print), the details
// pane with the approval history docked at the top, and the pages in the preview frame below.
// Several can be open at once, each on a copy of its record; the main window closes them all when
// it closes.
#include "CPaneFrame.h"
#include "Records.h"

#include <list>
#include <map>

class CFaxViewBar;
class QAction;

class CFaxViewFrame : public CPaneFrame {
    Q_OBJECT
public:
    enum {
        ID_FILE_CLOSEFAX = 32793,
        ID_RIBBON = 59398,
        ID_VIEWBAR_PANE = 32786,
    };

    // bCanReply: whether the Reply button is made at all.
    explicit CFaxViewFrame(bool bCanReply = false, QWidget* parent = nullptr);
    ~CFaxViewFrame() override;

    // Shows a copy of the record in the details pane and its pages in the viewer.
    void SetRecord(const Record_s& rec);
    CFaxViewBar* ViewBar() const { return m_wndViewBar; }
    bool CanReply() const { return m_bCanReply; }

    // The ribbon's command of that id; null when the ribbon has no such button.
    QAction* Action(int nID) const;
    // Commands go to the details pane first; the window itself closes on 32793.
    bool IsCommandEnabled(int nID) const;
    bool OnCommand(int nID);

    // The open reading windows, in the order they were opened.
    static const std::list<CFaxViewFrame*>& OpenFrames();

public slots:
    // Enables every ribbon button as its command allows now; the lock indicators follow the keys.
    void UpdateCommandUI() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();
    void CreateRibbon();
    QAction* AddCommand(int nID, unsigned int textId);
    void LeaveOpenFrames();

    bool m_bCanReply;
    CFaxViewBar* m_wndViewBar = nullptr;
    std::map<int, QAction*> m_actions;
};

// Opens a reading window on a copy of the record, shown, deleted when it closes.
CFaxViewFrame* OpenFaxViewFrame(const Record_s& rec, bool bCanReply);
// Repaints every open reading window with all its children (the look changed).
void RedrawFaxViewFrames();
// Closes every open reading window; each leaves the list of open windows as it closes.
void CloseFaxViewFrames();
