#pragma once
// The compose window as the fax list and the document reach it. The compose window is a later
// part of the client: until that part fills in its entry, the commands that would open one stay
// disabled and nothing shows in its place.
#include "Records.h"
#include "WndMessages.h"

#include <functional>

// Messages the compose pane's window takes (sent, valid during the call).
enum : unsigned int {
    WM_FAXNEW_SETADDRESS = 0x855,   // const QString* fax number, const QString* subject
    WM_FAXNEW_ADDFILE = 0x856,      // const QString* file path, 0
    WM_FAXNEW_ADDFILERAISE = 0x857, // the same, and the window is raised
    WM_FAXNEW_PREVIEWFILE = 0x858,  // 0, 0: shows the selected fax file; 1 when shown
};

struct FaxComposeServices {
    // Creates and shows a new compose window (the caller sets g_bComposePreview first): the
    // handle of its compose pane, or 0 when the window could not be made.
    std::function<WndHandle()> createFaxNewFrame;
    // Creates and shows a new compose window (g_bComposePreview set first) and loads the record
    // into it: as that draft when draft is set, otherwise as a new fax made from it.
    std::function<void(const Record_s& rec, bool draft)> openFaxNewFrame;
};

FaxComposeServices& GetFaxComposeServices();
