#include "FaxListColumns.h"

#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBUser.h"
#include "COutbox.h"
#include "DateTimeText.h"
#include "FaxStateText.h"
#include "RecipientList.h"
#include "CommonText.h"
#include "UiString.h"


namespace {
// The state of a fax whose pages the disk refused when it arrived.
constexpr unsigned int IDS_PAGES_NOT_STORED = 40411;
// The state of a fax handed to the server whose word about it has not come.
constexpr unsigned int IDS_HANDED = 40516;

struct ColumnDef {
    unsigned int headingId;
    int widthFactor;
};
constexpr ColumnDef kColumns[FAX_LIST_COLUMNS] = {
    {1708, 4}, {1709, 2}, {1710, 3}, {1711, 2}, {1712, 1}, {1718, 1}, {1713, 1},
    {1714, 1}, {1715, 1}, {1716, 1}, {1717, 1}, {1720, 1}, {1721, 1},
};
} // namespace

unsigned int FaxColumnHeadingId(int column)
{
    return column >= 0 && column < FAX_LIST_COLUMNS ? kColumns[column].headingId : 0;
}

int FaxColumnWidthFactor(int column)
{
    return column >= 0 && column < FAX_LIST_COLUMNS ? kColumns[column].widthFactor : 1;
}

QStringList FaxColumnWholeTexts(int column)
{
    // Digits are equally wide in the fonts the list uses, so one time stands for all.
    const QString time = QStringLiteral("2000-00-00 00:00:00");
    switch (column) {
    case COL_SENDTIME:
    // Sent faxes keep the time of their last try under the count of tries.
    case COL_SENTCOUNT:
        return {time};
    case COL_VALIDTIME:
        return {time, LoadUiString(1740)};
    case COL_STATUS: {
        // State 2 reads in its folders as the states sent and failed do.
        QStringList texts;
        for (int state = -1; state <= 15; ++state)
            texts << GetFaxStateText(state, 0);
        return texts << LoadUiString(IDS_PAGES_NOT_STORED);
    }
    default:
        return {};
    }
}

void FaxListCaches::Load()
{
    CDBBadge::GetBadges(badges);
    contacts.clear();
    if (CDBUser::GetLocalUsers(users))
        CDBContact::GetContact(contacts, QUERY_ALL);
}

namespace {
// The record's value of the column's stored field, as its one-column listing gives it.
QString StoredFieldValue(const Record_s& rec, int column)
{
    switch (column) {
    case COL_TITLE:
        return rec.Title;
    case COL_SENDER:
        return rec.SendNum;
    case COL_TARGET:
        return rec.TargetNum;
    case COL_CC:
        return rec.CCNum;
    case COL_PAGES:
        return QString::number(rec.PageNum);
    case COL_SENDTIME:
        return rec.SendTime;
    case COL_BADGE:
        return rec.BadgeExp;
    case COL_AUDIT:
        return rec.CheckExp;
    case COL_SENTCOUNT:
        return rec.SentTime;
    case COL_STATUS:
        return rec.Status;
    case COL_ONTIME:
        return QString::number(rec.SendOnTime ? 1 : 0);
    case COL_REMARK:
        return rec.Remark;
    default:
        return QString();
    }
}
} // namespace

QString FaxColumnText(const Record_s& rec, int folderId, int column, const FaxListCaches& caches)
{
    if (column == COL_VALIDTIME)
        return rec.AuditAlwaysEnable ? LoadUiString(1740) : rec.CheckTime;
    if (column == COL_STATUS && (rec.SubType & SUBTYPE_PAGES_NOT_STORED) != 0)
        return LoadUiString(IDS_PAGES_NOT_STORED);
    // Its stored state is the one it was queued in; the server may have it or not.
    if (column == COL_STATUS && COutbox::AwaitsWord(rec))
        return LoadUiString(IDS_HANDED);
    return FaxColumnFieldText(column, StoredFieldValue(rec, column), folderId, caches);
}

const char* FaxColumnStoredField(int column)
{
    static const char* const fields[FAX_LIST_COLUMNS] = {
        "Title", "SendNum", "TargetNum", "CCNum", "PageNum", "SendTime", "BadgeExp",
        "CheckExp", "SentTime", "Status", "SendOnTime", nullptr, "Remark",
    };
    return column >= 0 && column < FAX_LIST_COLUMNS ? fields[column] : nullptr;
}

QString FaxColumnFieldText(int column, const QString& value, int folderId, const FaxListCaches& caches)
{
    switch (column) {
    case COL_SENDER:
    case COL_TARGET:
    case COL_CC:
        return NumberListToRecipients(caches.users, caches.contacts, value);
    case COL_BADGE:
        return BadgeFlowToDisplay(caches.badges, caches.users, value);
    case COL_AUDIT:
        return AuditFlowToDisplay(caches.users, value);
    case COL_STATUS:
        return GetFaxStateTextByCode(value, folderId);
    case COL_ONTIME:
        // Stored flags read as the table reads them: any number but 0 is set.
        return LoadUiString(ReadLeadingInt(value) != 0 ? 1722 : 1723);
    case COL_VALIDTIME:
        return QString();
    default:
        return value;
    }
}

FaxSortKey FaxColumnSortKey(const QString& text, int column)
{
    FaxSortKey key;
    if (column == COL_PAGES || column == COL_SENTCOUNT) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok) {
            key.isText = false;
            key.value = n;
            return key;
        }
    } else if ((column == COL_SENDTIME || column == COL_VALIDTIME) && !text.trimmed().isEmpty()) {
        // Times sort by the local time they show, field by field: no time zone conversion per
        // row, which a folder of a hundred thousand faxes would pay for dearly.
        std::tm f{};
        if (ParseDateTimeFields(text, f)) {
            key.isText = false;
            key.value = ((((qint64(f.tm_year) * 12 + f.tm_mon) * 31 + f.tm_mday) * 24 + f.tm_hour) * 60 + f.tm_min) * 60
                        + f.tm_sec;
            return key;
        }
    }
    key.text = text;
    return key;
}

int CompareFaxSortKeys(const FaxSortKey& a, const FaxSortKey& b)
{
    if (a.isText != b.isText)
        return a.isText ? 1 : -1;
    if (a.isText)
        return a.text.compare(b.text);
    return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}
