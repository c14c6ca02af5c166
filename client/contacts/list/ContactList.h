#pragma once
// Contact lists as the address book, the group editor, the contact chooser and the recipient
// picker show them: one row per contact, internal user or group, its kind in column 0 and the
// contact's texts after it, the row's id in the list's per-row value.
#include "Records.h"

#include <QString>
#include <vector>

class CSortListCtrl;
class QWidget;

// Row kinds (the Private field of a row's record).
enum ContactRowKind : int {
    ROW_PUBLIC = 0,
    ROW_PRIVATE = 1,
    ROW_USER = 2,
    ROW_GROUP = 10,
};

// One column of a contact list: the table column it shows, its caption and its width in pixels.
struct _TableColumnDes {
    QString key;
    QString caption;
    int width = 0;
};
using ContactColumns = std::vector<_TableColumnDes>;

// The number of descriptors; list column c shows descriptor c + 1, property entry k descriptor k + 2.
constexpr int kContactColumnCount = 20;

// Appends the 20 descriptors, ContactID (never shown) first.
void BuildContactColumns(ContactColumns& columns);
// The list's columns 0 to 18 from descriptors 1 to 19: the table's widths (tableWidths) or twice
// the caption's width.
void InsertContactColumns(CSortListCtrl* list, const ContactColumns& columns, bool tableWidths);

// Column-0 text of a kind; empty for any other value.
QString ContactKindText(int kind);
// The kind a column-0 text stands for; fallback for any other text.
int ContactKindOf(const QString& text, int fallback);

void SetContactRow(CSortListCtrl* list, int row, const ContactInfo_s& contact);
// Appends one row per record, in order (unticked in a list of check boxes).
void FillContactList(CSortListCtrl* list, const std::vector<ContactInfo_s>& contacts);
void GetContactRow(const CSortListCtrl* list, int row, ContactInfo_s& contact);
// Removes the row and its item.
void DeleteContactRow(CSortListCtrl* list, int row);

// The four check buttons under a list of check boxes: 2225 ticks all (or clears all when all are
// ticked), 2227 inverts all, 2226 and 2228 do the same to the highlighted rows.
void ConnectCheckButtons(QWidget* dialog, CSortListCtrl* list);

// While it lives, the list's selection is its highlighted rows, not its ticked ones.
class HighlightSelection {
public:
    explicit HighlightSelection(CSortListCtrl* list);
    ~HighlightSelection();
    HighlightSelection(const HighlightSelection&) = delete;
    HighlightSelection& operator=(const HighlightSelection&) = delete;

private:
    CSortListCtrl* m_pList;
};

// A group and an internal user as list rows.
ContactInfo_s GroupAsRow(const Group_s& group);
ContactInfo_s UserAsRow(const UserInfo_s& user);
