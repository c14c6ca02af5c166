/*
 * Binds a dialog's search controls to the shared contact search: the constructor looks them up,
 * SetUp fills them, and Search passes their current values on.
 */
#include "ContactSearchBar.h"

#include "CSkinDialog.h"
#include "CSortListCtrl.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The kind entry of every contact, internal user and group.
constexpr unsigned int IDS_ALL = 1843;

} // namespace

ContactSearchBar::ContactSearchBar(const CSkinDialog& dialog, const Ids& ids,
                                   const std::vector<ContactSearchKind>& kinds, bool contactFailureStops)
    : m_kinds(kinds), m_bContactFailureStops(contactFailureStops)
{
    // The casts are unchecked: each id must name a control of that type, already built by the
    // dialog.
    m_pKeyword = static_cast<QLineEdit*>(dialog.GetDlgItem(ids.keyword));
    m_pProperty = static_cast<QComboBox*>(dialog.GetDlgItem(ids.property));
    m_pKind = static_cast<QComboBox*>(dialog.GetDlgItem(ids.kind));
    m_pList = static_cast<CSortListCtrl*>(dialog.GetDlgItem(ids.list));
}

void ContactSearchBar::SetUp()
{
    // Comes first because the list and the property combo are filled from it; it appends, so call
    // SetUp once.
    BuildContactColumns(m_arrColumns);
    InsertContactColumns(m_pList, m_arrColumns, false);
    FillPropertyCombo(m_pProperty, m_arrColumns);
    FillKindCombo(m_pKind, m_kinds, IDS_ALL);
}

void ContactSearchBar::Search(std::vector<ContactInfo_s>& found)
{
    RunContactSearch(m_kinds, m_pKind, m_pProperty, m_pKeyword->text(), m_bContactFailureStops, m_pList, found);
}
