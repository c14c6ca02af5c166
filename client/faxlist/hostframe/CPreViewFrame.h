#pragma once

#include "CFrameBase.h"

class CFaxPreview;
class CToolbarEx;

// The preview frame that the cover and footer dialogs host around the page viewer: the viewer
// with the page toolbar (zoom, rotation, original size, fit, paging and the page box), without
// any editing button.
class CPreViewFrame : public CFrameBase
{
    Q_OBJECT
public:
    CPreViewFrame();
    ~CPreViewFrame() override;

    // Brings the buttons of the preview frame that exists (if any) in line with its viewer; the
    // dialogs call it from their modal loop, where the frame sees no idle time.
    static void RefreshToolbar();

    CFaxPreview* GetPreview() const;
    CToolbarEx* PageBar() const { return m_wndPageBar; }

public slots:
    void OnPageCounter(int nCurPage, int nPageCount);
    // Enables every button as the viewer allows now.
    void UpdateCommandUI();

protected:
    bool OnCreate(CFrameCreateContext* pContext) override;

private:
    // The viewer runs its own commands first; the page box's is the frame's.
    void OnCmdMsg(int nID);

    CToolbarEx* m_wndPageBar = nullptr;
};

// The preview frame that exists, or null.
extern CPreViewFrame* g_pPreViewFrame;
