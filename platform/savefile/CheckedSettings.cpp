#include "CheckedSettings.h"
#include "CheckedSaveFile.h"
#include "IniText.h"


namespace {

// A key as QSettings takes it: no '/' at either end, none doubled.
QString NormalizedKey(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// What the file holds; a missing file holds nothing. False when it is there but cannot be read.
bool ReadValues(const QString& path, QMap<QString, QByteArray>& values, QString& reason)
{
    values.clear();
    QByteArray data;
    if (!ReadFileWhole(path, data, reason))
        return false;
    values = IniText::ParseFile(data);
    return true;
}

} // namespace

CheckedSettings::CheckedSettings(const QString& path) : m_path(path)
{
    QString ignored;
    ReadValues(m_path, m_values, ignored);
}

QVariant CheckedSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const auto it = m_values.constFind(NormalizedKey(key));
    return it == m_values.cend() ? defaultValue : IniText::ParseValue(*it);
}

QStringList CheckedSettings::childGroups(const QString& group) const
{
    const QString normalized = NormalizedKey(group);
    const QString prefix = normalized.isEmpty() ? QString() : normalized + QLatin1Char('/');
    QStringList groups;
    // The keys of one child are neighbours in the map: they share the prefix "<child>/".
    for (auto it = m_values.lowerBound(prefix); it != m_values.cend() && it.key().startsWith(prefix); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'), prefix.size());
        if (slash < 0)
            continue;
        const QString child = it.key().mid(prefix.size(), slash - prefix.size());
        if (groups.isEmpty() || groups.constLast() != child)
            groups.append(child);
    }
    // The children in the order of their names, as QSettings lists them: the keys of "a-b" come
    // before those of "a", since '-' sorts before '/'.
    groups.sort();
    return groups;
}

void CheckedSettings::setValue(const QString& key, const QVariant& value)
{
    const QString normalized = NormalizedKey(key);
    if (normalized.isEmpty())
        return;
    m_changes.append({normalized, false, IniText::EscapeValue(value)});
    Apply(m_values, m_changes.constLast());
}

void CheckedSettings::remove(const QString& key)
{
    m_changes.append({NormalizedKey(key), true, QByteArray()});
    Apply(m_values, m_changes.constLast());
}

void CheckedSettings::Apply(QMap<QString, QByteArray>& values, const Change& change)
{
    if (!change.removal) {
        values.insert(change.key, change.text);
        return;
    }
    if (change.key.isEmpty()) {
        values.clear();
        return;
    }
    values.remove(change.key);
    const QString prefix = change.key + QLatin1Char('/');
    auto it = values.lowerBound(prefix);
    while (it != values.end() && it.key().startsWith(prefix))
        it = values.erase(it);
}

bool CheckedSettings::sync(QString* reason)
{
    if (m_changes.isEmpty())
        return true;
    QString why;
    QMap<QString, QByteArray> values;
    bool written = ReadValues(m_path, values, why);
    if (written) {
        for (const Change& change : m_changes)
            Apply(values, change);
        CheckedSaveFile file(m_path);
        written = file.open() && (!m_permissions || file.setPermissions(m_permissions))
                  && file.write(IniText::FormatFile(values)) && file.commit();
        if (!written)
            why = file.errorString();
    }
    if (!written) {
        if (reason)
            *reason = why;
        return false;
    }
    m_values = values;
    m_changes.clear();
    return true;
}
