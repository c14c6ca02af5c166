#pragma once
// The picker of a date-time field ("yyyy:MM:dd HH:mm:ss", right-aligned): every change is stored
// in its field at once.
#include "CDateTimeEdit.h"

class CMFCRibbonDateTime;

class CLocalDateTimeCtrl : public CDateTimeEdit {
    Q_OBJECT
public:
    CLocalDateTimeCtrl(CMFCRibbonDateTime* owner, QWidget* parent = nullptr);

private:
    void OnDateTimeChange(const QDateTime& time);

    CMFCRibbonDateTime* m_pOwner;
};
