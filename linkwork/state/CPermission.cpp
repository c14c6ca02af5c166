#include "CPermission.h"

#include <QStringList>

#include <climits>

namespace {

// atoi's reading of one item: leading blanks, an optional sign, digits up to the first other
// character, 0 without digits. Out-of-range values saturate instead of overflowing.
int ReadDecimal(const QString& item)
{
    int i = 0;
    const int n = item.size();
    auto isBlank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
    };
    while (i < n && isBlank(item[i]))
        ++i;
    bool negative = false;
    if (i < n && (item[i] == u'+' || item[i] == u'-')) {
        negative = item[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && item[i] >= u'0' && item[i] <= u'9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (item[i].unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void CPermission::ParsePerm(const QString& list)
{
    m_Perms.clear();
    // Numbers are ASCII in every code page the wire uses, so reading the wide text directly gives
    // the same numbers as reading its multibyte form.
    const QStringList items = list.split(u'|', Qt::SkipEmptyParts);
    for (const QString& item : items)
        m_Perms[static_cast<USER_PERMISSION>(ReadDecimal(item))] = true;
}

bool CPermission::HasPerm(USER_PERMISSION n) const
{
    return m_Perms.find(n) != m_Perms.end();
}
