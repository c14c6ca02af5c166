#include "CPermission.h"

#include "CommonText.h"

#include <QStringList>

void CPermission::ParsePerm(const QString& list)
{
    m_Perms.clear();
    // Numbers are ASCII in every code page the wire uses, so reading the wide text directly gives
    // the same numbers as reading its multibyte form.
    const QStringList items = list.split(u'|', Qt::SkipEmptyParts);
    for (const QString& item : items)
        m_Perms[static_cast<USER_PERMISSION>(ReadLeadingInt(item))] = true;
}

bool CPermission::HasPerm(USER_PERMISSION n) const
{
    return m_Perms.find(n) != m_Perms.end();
}
