#pragma once
// The pop-up that slides in above the notification area when a fax, a voice message or an
// approval notice arrives: the picture of a fax machine and the news as a link. Clicking the news
// or the close button hides it and asks the owner (the main window) to come back to the front.
#include "CAlertDialog.h"
#include "CAlertPopup.h"

struct DialogTemplate;

class CDlgAlert : public CAlertDialog, public CAlertPopup {
    Q_OBJECT
public:
    enum { IDD = 176, IDC_TITLE = 1237, IDC_DETAIL = 1238, IDC_PICTURE = 1239, IDC_TEXT = 1240 };
    // Posted to the owner when the pop-up was clicked.
    enum : unsigned int { WM_ALERT_CLICKED = 0x861 };
    static const DialogTemplate& Template();

    explicit CDlgAlert(QWidget* parent);

    // Clears the text shown, then shows this one: slides in over 1.5 s, stays 5 s, at 204/255
    // opacity. A text longer than the pop-up's lines makes it taller, so that all of it shows.
    void ShowAlert(const QString& text) override;
    QString Text() const;

public slots:
    void OnAlertClicked();

protected:
    void OnStyleChanged() override;

private:
    void OnInitDialog();

    // The heights the template gives the pop-up and its text.
    int m_nBaseHeight = 0;
    int m_nBaseTextHeight = 0;
};
