#pragma once
// The one search of the contact dialogs: a kind entry says what is read (contacts of a scope,
// internal users, groups), a property names the column, the keyword becomes a '*' pattern. The
// address book, the contact chooser and the recipient picker differ only in their kind entries.
#include "Records.h"

#include <QString>
#include <vector>

class CSortListCtrl;
class QComboBox;

struct ContactSearchKind {
    unsigned int textId;  // the entry's text
    int scope;            // contacts of this QUERY_TYPE; 0 reads none
    bool users;
    bool groups;
};

// Kind entries in the order of each dialog's combo box.
const std::vector<ContactSearchKind>& AddressBookKinds();
const std::vector<ContactSearchKind>& ChooserKinds();
const std::vector<ContactSearchKind>& PickerKinds();

// The group and user column that a contact column stands for; empty when there is none.
QString MapGroupColumn(const QString& column);
QString MapUserColumn(const QString& column);
// "*" for an empty keyword, else the keyword as typed between two '*'.
QString ContactSearchPattern(const QString& keyword);

// Reads what the kind asks for into results (emptied first): contacts, then users, then groups.
// False when a read of users or groups failed, or of contacts with contactFailureStops.
bool SearchContacts(const ContactSearchKind& kind, const QString& column, const QString& keyword,
                    bool contactFailureStops, std::vector<ContactInfo_s>& results);

// What every search dialog does: the kind chosen by its text, the column by the property entry;
// the list is refilled with the results only when the search went through. False when nothing
// was searched or a read failed (the list keeps its rows).
bool RunContactSearch(const std::vector<ContactSearchKind>& kinds, const QComboBox* kindCombo,
                      const QComboBox* propertyCombo, const QString& keyword, bool contactFailureStops,
                      CSortListCtrl* list, std::vector<ContactInfo_s>& results);

// The kind combo's entries, and the entry with that text selected.
void FillKindCombo(QComboBox* combo, const std::vector<ContactSearchKind>& kinds, unsigned int selectedId);
// The property combo: captions of descriptors 2 to 19, entry 0 selected.
struct _TableColumnDes;
void FillPropertyCombo(QComboBox* combo, const std::vector<_TableColumnDes>& columns);
