#pragma once
// The edit window of a date-time field, covered entirely by its picker (child 9999).
#include "CLocalDateTimeCtrl.h"

class CMFCRibbonDateTime;

class CMFCRibbonDateTimeCtrl : public QWidget {
    Q_OBJECT
public:
    CMFCRibbonDateTimeCtrl(CMFCRibbonDateTime* owner, QWidget* parent = nullptr);

    CLocalDateTimeCtrl& Picker() { return m_dateTime; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CLocalDateTimeCtrl m_dateTime;
};
