/*
 * Sets up a date-time picker with a calendar popup and passes each changed value straight to its
 * owner's SetTime.
 */
#include "CLocalDateTimeCtrl.h"
#include "CMFCRibbonDateTime.h"

CLocalDateTimeCtrl::CLocalDateTimeCtrl(CMFCRibbonDateTime* owner, QWidget* parent)
    : CDateTimeEdit(parent), m_pOwner(owner)
{
    setDisplayFormat(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCalendarPopup(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &CLocalDateTimeCtrl::OnDateTimeChange);
}

// The owner is used unchecked, so it must be non-null whenever the value changes.
void CLocalDateTimeCtrl::OnDateTimeChange(const QDateTime& time) { m_pOwner->SetTime(time); }
