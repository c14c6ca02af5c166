/*
 * Finds texts by id with a binary search and fills their "%s" places from left to right.
 */
#include "StringTable.h"

#include <algorithm>

const char* StringTable::find(unsigned int id) const
{
    const StringEntry* end = m_entries + m_count;
    // Works only while m_entries is sorted by ascending id.
    const StringEntry* it = std::lower_bound(m_entries, end, id,
        [](const StringEntry& e, unsigned int key) { return e.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

QString StringTable::text(unsigned int id) const
{
    const char* t = find(id);
    return t ? QString::fromUtf8(t) : QString();
}

QString FillText(QString text, const QStringList& values)
{
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // Skips the inserted value, so a "%s" inside it stays: "%s-%s" with "%s" and "b" gives
        // "%s-b".
        from = at + value.size();
    }
    return text;
}
