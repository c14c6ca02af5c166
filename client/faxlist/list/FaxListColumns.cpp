#include "FaxListColumns.h"

#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBUser.h"
#include "DateTimeText.h"
#include "FaxStateText.h"
#include "RecipientList.h"
#include "UiString.h"

#include <QDateTime>

namespace {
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

void FaxListCaches::Load()
{
    CDBBadge::GetBadges(badges);
    contacts.clear();
    if (CDBUser::GetLocalUsers(users))
        CDBContact::GetContact(contacts, QUERY_ALL);
}

QString FaxColumnText(const Record_s& rec, int folderId, int column, const FaxListCaches& caches)
{
    switch (column) {
    case COL_TITLE:
        return rec.Title;
    case COL_SENDER:
        return NumberListToRecipients(caches.users, caches.contacts, rec.SendNum);
    case COL_TARGET:
        return NumberListToRecipients(caches.users, caches.contacts, rec.TargetNum);
    case COL_CC:
        return NumberListToRecipients(caches.users, caches.contacts, rec.CCNum);
    case COL_PAGES:
        return QString::number(rec.PageNum);
    case COL_SENDTIME:
        return rec.SendTime;
    case COL_BADGE:
        return BadgeFlowToDisplay(caches.badges, caches.users, rec.BadgeExp);
    case COL_AUDIT:
        return AuditFlowToDisplay(caches.users, rec.CheckExp);
    case COL_SENTCOUNT:
        return rec.SentTime;
    case COL_STATUS:
        return GetFaxStateTextByCode(rec.Status, folderId);
    case COL_ONTIME:
        return LoadUiString(rec.SendOnTime ? 1722 : 1723);
    case COL_VALIDTIME:
        return rec.AuditAlwaysEnable ? LoadUiString(1740) : rec.CheckTime;
    case COL_REMARK:
        return rec.Remark;
    default:
        return QString();
    }
}

const char* FaxColumnStoredField(int column)
{
    switch (column) {
    case COL_TITLE:
        return "Title";
    case COL_PAGES:
        return "PageNum";
    case COL_SENDTIME:
        return "SendTime";
    case COL_SENTCOUNT:
        return "SentTime";
    case COL_REMARK:
        return "Remark";
    default:
        return nullptr;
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
        QDateTime time;
        if (ParseDateTime(text, time)) {
            key.isText = false;
            key.value = time.toSecsSinceEpoch();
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
