#pragma once
// The search bar over the contact list of the address book, the contact chooser and the recipient
// picker: the keyword edit, the property and kind combo boxes and the list, found by their ids in
// the dialog's template. The dialogs differ only in their kind entries and in whether a failed
// read of contacts stops the search.
#include "ContactList.h"
#include "ContactSearch.h"

#include <vector>

class CSkinDialog;
class QComboBox;
class QLineEdit;

class ContactSearchBar {
public:
    // The dialog's ids of the bar's controls.
    struct Ids {
        int keyword, property, kind, list;
    };

    ContactSearchBar(const CSkinDialog& dialog, const Ids& ids, const std::vector<ContactSearchKind>& kinds,
                     bool contactFailureStops);

    // At opening: the list's columns, the property entries (the first selected) and the kind
    // entries (all kinds selected).
    void SetUp();
    // The search of the bar's values; the list and found are refilled only when it went through.
    void Search(std::vector<ContactInfo_s>& found);

    CSortListCtrl* List() const { return m_pList; }

private:
    const std::vector<ContactSearchKind>& m_kinds;
    bool m_bContactFailureStops;
    ContactColumns m_arrColumns;
    QLineEdit* m_pKeyword;
    QComboBox* m_pProperty;
    QComboBox* m_pKind;
    CSortListCtrl* m_pList;
};
