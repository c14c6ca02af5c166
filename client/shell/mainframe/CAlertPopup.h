#pragma once
// The new-fax pop-up as the main window sees it: given a text, it shows it near the notification
// area for a while. The pop-up itself belongs to the fax dialogs; the main window only holds one
// when that part of the program provides it.
#include <QString>

class CAlertPopup {
public:
    virtual ~CAlertPopup() = default;
    // Clears what was shown, then shows text (slides in, stays, fades out).
    virtual void ShowAlert(const QString& text) = 0;
};
