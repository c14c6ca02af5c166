#pragma once
// One program's user-interface texts, generated from its .tsv table at build time: ids in
// ascending order, texts in UTF-8.
#include <QString>
#include <QStringList>
#include <cstddef>

// text with its "%s" placeholders replaced in order by values (what a value holds is not looked
// at again); a placeholder without a value stays.
QString FillText(QString text, const QStringList& values);

struct StringEntry {
    unsigned int id;
    const char* text;
};

class StringTable {
public:
    StringTable(const StringEntry* entries, std::size_t count) : m_entries(entries), m_count(count) {}

    // The UTF-8 text of id, or nullptr when the table has no such id.
    const char* find(unsigned int id) const;
    bool contains(unsigned int id) const { return find(id) != nullptr; }
    // The text of id; empty when the table has no such id.
    QString text(unsigned int id) const;
    std::size_t size() const { return m_count; }

private:
    const StringEntry* m_entries;
    std::size_t m_count;
};
