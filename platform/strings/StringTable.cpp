#include "StringTable.h"

#include <algorithm>

const char* StringTable::find(unsigned int id) const
{
    const StringEntry* end = m_entries + m_count;
    const StringEntry* it = std::lower_bound(m_entries, end, id,
        [](const StringEntry& e, unsigned int key) { return e.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

QString StringTable::text(unsigned int id) const
{
    const char* t = find(id);
    return t ? QString::fromUtf8(t) : QString();
}
