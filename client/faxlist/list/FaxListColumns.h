#pragma once
// The fax list's thirteen columns: headings, widths, the text of a record in each, and how each
// sorts (numbers and times by value, the rest as text).
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

enum FaxListColumn : int {
    COL_TITLE, COL_SENDER, COL_TARGET, COL_CC, COL_PAGES, COL_SENDTIME, COL_BADGE, COL_AUDIT,
    COL_SENTCOUNT, COL_STATUS, COL_ONTIME, COL_VALIDTIME, COL_REMARK, FAX_LIST_COLUMNS
};

// String id of a column's heading.
unsigned int FaxColumnHeadingId(int column);
// What the heading's text width is multiplied with (after times 5 / 3) for the column's width.
int FaxColumnWidthFactor(int column);
// The widest texts a column shows that must be read whole: a full time in the time columns (the
// count of tries, which sent faxes fill with a time, among them), every state's text in the state
// column; none for the other columns.
QStringList FaxColumnWholeTexts(int column);

// The local users, the user's seals and every contact, which turn stored numbers and flows into
// names.
struct FaxListCaches {
    std::vector<UserInfo_s> users;
    std::vector<BadgeList_s> badges;
    std::vector<ContactInfo_s> contacts;
    // Seals, then users, then the contacts only when the users could be read.
    void Load();
};

// The text of the record in one column, for a row of the given folder.
QString FaxColumnText(const Record_s& rec, int folderId, int column, const FaxListCaches& caches);
// The fax table's column that a list column's text is made from alone; null for the validity
// column, which needs two.
const char* FaxColumnStoredField(int column);
// A list column's text from the value of its stored field, as a listing of that one column gives
// it (numbers and flags as decimal text).
QString FaxColumnFieldText(int column, const QString& value, int folderId, const FaxListCaches& caches);
// The value a column sorts by: a number for the page and send counts, the time's seconds for
// times, else the text. Texts that are no number or time sort as texts, after the values.
struct FaxSortKey {
    bool isText = true;
    qint64 value = 0;
    QString text;
};
FaxSortKey FaxColumnSortKey(const QString& text, int column);
// Order of two sort keys of one column: negative, 0 or positive.
int CompareFaxSortKeys(const FaxSortKey& a, const FaxSortKey& b);
