/*
 * Turns contact records into rows of a list control and back. The tables kColumns and kTexts tie a
 * record's fields to list columns by position, so writing a row and reading it back follow the
 * same order. A row's kind is kept as its displayed text in column 0, its id in the row's item
 * data. Groups and internal users are first recast as contact records, so one fill routine serves
 * them too.
 */
#include "ContactList.h"

#include "CSortListCtrl.h"
#include "DialogBuilder.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QPushButton>

#include <QHeaderView>

namespace {

struct ColumnRow {
    const char* key;
    unsigned int captionId;  // 0: no caption
    int width;
};

// Position is what counts: descriptor i is list column i - 1 and, from descriptor 2 on, kTexts[i -
// 2]. Company is descriptor 5, list column 4 and kTexts[3], so a column moved here must move there
// too.
const ColumnRow kColumns[kContactColumnCount] = {
    {"ContactID", 0, 0},        {"Private", 1822, 80},  {"SName", 1823, 80},    {"Department", 1825, 60},
    {"SPosition", 1826, 60},    {"Company", 1840, 100}, {"Address", 1838, 100}, {"FaxTel", 1827, 100},
    {"FaxExt", 1828, 60},       {"OfficeTel", 1829, 100}, {"OfficeExt", 1830, 60}, {"MobileTel", 1831, 100},
    {"Email", 1832, 100},       {"MSN", 1833, 100},     {"QQ", 1834, 100},      {"Website", 1839, 100},
    {"Province", 1835, 70},     {"City", 1837, 70},     {"SSection", 1824, 50}, {"Remark", 1836, 100},
};

struct KindRow {
    int kind;
    unsigned int textId;
};
const KindRow kKinds[] = {{ROW_PUBLIC, 1845}, {ROW_PRIVATE, 1844}, {ROW_USER, 1846}, {ROW_GROUP, 2244}};

// The texts of columns 1 to 18, in column order.
QString ContactInfo_s::*const kTexts[] = {
    &ContactInfo_s::SName,     &ContactInfo_s::Department, &ContactInfo_s::SPosition, &ContactInfo_s::Company,
    &ContactInfo_s::Address,   &ContactInfo_s::FaxTel,     &ContactInfo_s::FaxExt,    &ContactInfo_s::OfficeTel,
    &ContactInfo_s::OfficeExt, &ContactInfo_s::MobileTel,  &ContactInfo_s::Email,     &ContactInfo_s::MSN,
    &ContactInfo_s::QQ,        &ContactInfo_s::Website,    &ContactInfo_s::Province,  &ContactInfo_s::City,
    &ContactInfo_s::SSection,  &ContactInfo_s::Remark,
};

} // namespace

void BuildContactColumns(ContactColumns& columns)
{
    for (const ColumnRow& row : kColumns)
        columns.push_back({QString::fromLatin1(row.key), row.captionId ? LoadUiString(row.captionId) : QString(), row.width});
}

void InsertContactColumns(CSortListCtrl* list, const ContactColumns& columns, bool tableWidths)
{
    QStringList captions;
    for (size_t i = 1; i < columns.size(); ++i)
        captions << columns[i].caption;
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    for (size_t i = 1; i < columns.size(); ++i)
        list->setColumnWidth(int(i) - 1, tableWidths ? FontScaledWidth(columns[i].width, list->font())
                                                     : list->CalcColumnWidth(columns[i].caption));
}

QString ContactKindText(int kind)
{
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return LoadUiString(row.textId);
    // A null string, which SetContactRow takes as the sign to leave column 0 alone.
    return QString();
}

int ContactKindOf(const QString& text, int fallback)
{
    // Compares displayed texts, so the row must have been filled from the same UI strings; were
    // two kinds worded alike, the earlier entry of kKinds would win.
    for (const KindRow& row : kKinds)
        if (text == LoadUiString(row.textId))
            return row.kind;
    return fallback;
}

void SetContactRow(CSortListCtrl* list, int row, const ContactInfo_s& contact)
{
    list->SetItemDataEx(row, contact.ContactID);
    const QString kind = ContactKindText(contact.Private);
    if (!kind.isNull())
        list->SetItemText(row, 0, kind);
    for (size_t i = 0; i < std::size(kTexts); ++i)
        list->SetItemText(row, int(i) + 1, contact.*kTexts[i]);
}

void FillContactList(CSortListCtrl* list, const std::vector<ContactInfo_s>& contacts)
{
    for (const ContactInfo_s& contact : contacts) {
        // The row that InsertItem returns is used from here on, not the one asked for.
        // SetContactRow replaces the id text in column 0 when the record's kind is known.
        const int row = list->InsertItem(list->GetItemCount(), QString::number(contact.ContactID));
        SetContactRow(list, row, contact);
        if (list->m_bCheckBoxMode)
            list->SetTicked(row, false);
    }
    list->FitColumnsToTexts();
}

// Fields the list does not hold are reset (PublicContactID, Groups). The caller's own Private
// value is the fallback, so it must be set before the call in case column 0 names no kind.
void GetContactRow(const CSortListCtrl* list, int row, ContactInfo_s& contact)
{
    contact.ContactID = list->GetItemData(row);
    contact.PublicContactID = 0;
    contact.Private = ContactKindOf(list->GetItemText(row, 0), contact.Private);
    for (size_t i = 0; i < std::size(kTexts); ++i)
        contact.*kTexts[i] = list->GetItemText(row, int(i) + 1);
    contact.Groups.clear();
}

void DeleteContactRow(CSortListCtrl* list, int row)
{
    // takeTopLevelItem only detaches the item and hands over its ownership, so it is deleted here.
    // The rows below move up by one; remove several rows from the bottom up.
    delete list->takeTopLevelItem(row);
}

ContactInfo_s GroupAsRow(const Group_s& group)
{
    ContactInfo_s row;
    // The id is the group's own, so it has a meaning only together with ROW_GROUP.
    row.ContactID = group.InID;
    row.Private = ROW_GROUP;
    row.SName = group.SName;
    row.Remark = group.Remark;
    return row;
}

// Department, Company, Address and Website are not set; they are the columns for which
// MapUserColumn has no counterpart either. Groups is carried along although no list column shows
// it.
ContactInfo_s UserAsRow(const UserInfo_s& user)
{
    ContactInfo_s row;
    row.ContactID = user.SUserID;
    row.Private = ROW_USER;
    row.SName = user.SUserName;
    row.SPosition = user.SPosition;
    row.FaxTel = user.FaxTel;
    row.FaxExt = user.FaxExt;
    row.OfficeTel = user.OfficeTel;
    row.OfficeExt = user.OfficeExt;
    row.MobileTel = user.MobileTel;
    row.Email = user.Email;
    row.MSN = user.MSN;
    row.QQ = user.QQ;
    row.Province = user.Province;
    row.City = user.City;
    row.SSection = user.SSection;
    row.Remark = user.Remark;
    row.Groups = user.Groups;
    return row;
}

void ConnectCheckButtons(QWidget* dialog, CSortListCtrl* list)
{
    const auto connectButton = [dialog, list](int id, void (CSortListCtrl::*action)()) {
        // A button the dialog does not have is passed over. With the list as receiver, the
        // connection ends when the list is destroyed.
        if (auto* button = qobject_cast<QPushButton*>(DialogBuilder::Item(dialog, id)))
            QObject::connect(button, &QPushButton::clicked, list, action);
    };
    connectButton(2225, &CSortListCtrl::ToggleCheckAll);
    connectButton(2227, &CSortListCtrl::InvertCheckAll);
    connectButton(2226, &CSortListCtrl::ToggleCheckSelected);
    connectButton(2228, &CSortListCtrl::InvertCheckSelected);
}

HighlightSelection::HighlightSelection(CSortListCtrl* list) : m_pList(list)
{
    m_pList->m_bCheckBoxMode = false;
}

HighlightSelection::~HighlightSelection()
{
    // Sets the mode to true, not back to an earlier value: use the guard on lists of check boxes
    // only, do not nest it, and let the list outlive it.
    m_pList->m_bCheckBoxMode = true;
}
