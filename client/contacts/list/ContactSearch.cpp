/*
 * Searches contacts, internal users and groups by one column and gathers the hits as contact rows.
 * RunContactSearch turns the combo box choices into a kind entry and a column key, SearchContacts
 * reads the sources that kind asks for, and the list is refilled from the result. The functions
 * that fill the combo boxes and the search that reads them must agree on the texts and on the
 * offset of 2 between property entries and descriptors.
 */
#include "ContactSearch.h"

#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDBUser.h"
#include "CSortListCtrl.h"
#include "ContactList.h"
#include "UiString.h"

#include <QComboBox>

namespace {

constexpr unsigned int IDS_ALL = 1843;
constexpr unsigned int IDS_PRIVATE = 1842;
constexpr unsigned int IDS_PUBLIC = 1841;
constexpr unsigned int IDS_USERS = 1865;
constexpr unsigned int IDS_GROUPS = 2244;

// The user table names these contact columns alike; SName is SUserName there.
const char* const kSameUserColumns[] = {"SPosition", "FaxTel", "FaxExt",   "OfficeTel", "OfficeExt",
                                        "MobileTel", "Email",  "MSN",      "QQ",        "Province",
                                        "City",      "SSection", "Remark"};

} // namespace

// The entry IDS_ALL covers contacts and groups here, contacts and users in ChooserKinds, and all
// three in PickerKinds. The static table lasts until the program ends, so ContactSearchBar can
// keep a reference to it.
const std::vector<ContactSearchKind>& AddressBookKinds()
{
    static const std::vector<ContactSearchKind> kinds = {
        {IDS_ALL, QUERY_ALL, false, true},
        {IDS_PRIVATE, QUERY_PRIVATE, false, false},
        {IDS_PUBLIC, QUERY_PUBLIC, false, false},
        {IDS_GROUPS, 0, false, true},
    };
    return kinds;
}

const std::vector<ContactSearchKind>& ChooserKinds()
{
    static const std::vector<ContactSearchKind> kinds = {
        {IDS_PRIVATE, QUERY_PRIVATE, false, false},
        {IDS_PUBLIC, QUERY_PUBLIC, false, false},
        {IDS_USERS, 0, true, false},
        {IDS_ALL, QUERY_ALL, true, false},
    };
    return kinds;
}

const std::vector<ContactSearchKind>& PickerKinds()
{
    static const std::vector<ContactSearchKind> kinds = {
        {IDS_PRIVATE, QUERY_PRIVATE, false, false},
        {IDS_PUBLIC, QUERY_PUBLIC, false, false},
        {IDS_USERS, 0, true, false},
        {IDS_GROUPS, 0, false, true},
        {IDS_ALL, QUERY_ALL, true, true},
    };
    return kinds;
}

// An empty answer makes SearchContacts skip the groups without failing: a search by Company finds
// no group and still succeeds.
QString MapGroupColumn(const QString& column)
{
    if (column == QLatin1String("SName") || column == QLatin1String("Remark"))
        return column;
    return QString();
}

QString MapUserColumn(const QString& column)
{
    if (column == QLatin1String("SName"))
        return QStringLiteral("SUserName");
    for (const char* same : kSameUserColumns)
        if (column == QLatin1String(same))
            return column;
    return QString();
}

QString ContactSearchPattern(const QString& keyword)
{
    const QString star = QStringLiteral("*");
    // The keyword fax becomes *fax*; a '*' typed by the user is passed on unchanged.
    return keyword.isEmpty() ? star : star + keyword + star;
}

bool SearchContacts(const ContactSearchKind& kind, const QString& column, const QString& keyword,
                    bool contactFailureStops, std::vector<ContactInfo_s>& results)
{
    results.clear();
    const QString pattern = ContactSearchPattern(keyword);
    // With scope 0 the contacts are not read at all. After a failed read the search goes on to
    // users and groups unless contactFailureStops is set.
    if (kind.scope != 0 && !CDBContact::GetContactEx1(results, column, pattern, QUERY_TYPE(kind.scope))
        && contactFailureStops)
        return false;
    if (kind.users) {
        const QString userColumn = MapUserColumn(column);
        if (!userColumn.isEmpty()) {
            std::vector<UserInfo_s> users;
            // On this failure results may already hold contacts, which is why RunContactSearch
            // searches into a vector of its own.
            if (!CDBUser::GetLocalUsersEx1(users, userColumn, pattern))
                return false;
            for (const UserInfo_s& user : users)
                results.push_back(UserAsRow(user));
        }
    }
    if (kind.groups) {
        const QString groupColumn = MapGroupColumn(column);
        if (!groupColumn.isEmpty()) {
            std::vector<Group_s> groups;
            if (!CDBGroup::GetGroupByCond(groups, groupColumn, pattern))
                return false;
            for (const Group_s& group : groups)
                results.push_back(GroupAsRow(group));
        }
    }
    return true;
}

bool RunContactSearch(const std::vector<ContactSearchKind>& kinds, const QComboBox* kindCombo,
                      const QComboBox* propertyCombo, const QString& keyword, bool contactFailureStops,
                      CSortListCtrl* list, std::vector<ContactInfo_s>& results)
{
    if (kindCombo->currentIndex() < 0)
        return false;
    const QString kindText = kindCombo->currentText();
    const ContactSearchKind* kind = nullptr;
    // Matched by text rather than by index, so the combo box must have been filled from the same
    // kinds, as FillKindCombo does.
    for (const ContactSearchKind& entry : kinds)
        if (kindText.compare(LoadUiString(entry.textId), Qt::CaseInsensitive) == 0) {
            kind = &entry;
            break;
        }
    const int property = propertyCombo->currentIndex();
    if (!kind || property < 0)
        return false;
    ContactColumns columns;
    BuildContactColumns(columns);
    // Entry 0 stands for descriptor 2 (SName) and entry 17 for descriptor 19 (Remark); an entry 18
    // would lie past the 20 descriptors.
    if (property + 2 >= int(columns.size()))
        return false;
    std::vector<ContactInfo_s> found;
    if (!SearchContacts(*kind, columns[size_t(property) + 2].key, keyword, contactFailureStops, found))
        return false;
    // The caller's results and the list change only from here on, after every read that could stop
    // the search. The list is cleared first because FillContactList appends.
    results = std::move(found);
    list->clear();
    FillContactList(list, results);
    return true;
}

void FillKindCombo(QComboBox* combo, const std::vector<ContactSearchKind>& kinds, unsigned int selectedId)
{
    for (const ContactSearchKind& kind : kinds)
        combo->addItem(LoadUiString(kind.textId));
    // findText gives -1 when no entry has that text; then nothing is selected and RunContactSearch
    // returns false.
    combo->setCurrentIndex(combo->findText(LoadUiString(selectedId)));
}

void FillPropertyCombo(QComboBox* combo, const std::vector<_TableColumnDes>& columns)
{
    // Starts at 2 because descriptor 0 is the hidden id and 1 the kind, which has a combo box of
    // its own.
    for (size_t i = 2; i < columns.size(); ++i)
        combo->addItem(columns[i].caption);
    combo->setCurrentIndex(0);
}
