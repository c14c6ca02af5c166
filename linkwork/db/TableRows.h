#pragma once
// The steps every table class repeats: one statement under the database lock, its values bound
// (texts in their stored form), an engine error turned into the failed result (a duplicate key,
// a text the engine refuses), the lock released on every exit.
#include "CClientDBManager.h"
#include "CDBSearch.h"
#include "CppSQLite3Query.h"
#include "DaoTypes.h"
#include "Utf8Escapes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

namespace TableRows {

// A text value as it is stored and compared.
inline QVariant Stored(const QString& text)
{
    return EncodeUtf8Escapes(text);
}

// readRow is called as readRow(query, rec) for each row read: a function of the table's own, or
// the reader of its column list (CDBColumns::RowReader).

// The first row into rec; false and rec untouched when the query has none.
template <class R, class ReadRow>
bool ReadFirst(const char* where, const char* sql, const DaoParams& params, R& rec, ReadRow readRow)
{
    return CClientDBManager::Guard(where, false, [&] {
        CppSQLite3Query query;
        query.Open(sql, params);
        if (query.IsEOF())
            return false;
        readRow(query, rec);
        return true;
    });
}

// One fresh record per row, appended in the engine's order. The lock is the caller's: this is
// the step of a read that runs several queries under one lock.
template <class R, class ReadRow>
void AppendRows(const char* sql, const DaoParams& params, std::vector<R>& rows, ReadRow readRow)
{
    CppSQLite3Query query;
    query.Open(sql, params);
    while (!query.IsEOF()) {
        R rec;
        readRow(query, rec);
        rows.push_back(rec);
        query.MoveNext();
    }
}

// AppendRows under the lock; true also for no rows. rows is not emptied here: the callers that
// promise an empty start clear it themselves.
template <class R, class ReadRow>
bool AppendAll(const char* where, const char* sql, const DaoParams& params, std::vector<R>& rows, ReadRow readRow)
{
    return CClientDBManager::Guard(where, false, [&] {
        AppendRows(sql, params, rows, readRow);
        return true;
    });
}

// A change statement; false when no database is open or the engine refuses it.
inline bool Change(const char* where, const char* sql, const DaoParams& params = {})
{
    return CClientDBManager::Guard(where, false, [&] { return CClientDBManager::Execute(sql, params); });
}

// An insert and the read-back of the new row's key (keySql, such as "SELECT max(k) from t;")
// under one hold of the lock, so that no other insert comes between them; -1 when no database
// is open or the engine refuses either.
inline int Insert(const char* where, const char* sql, const DaoParams& params, const char* keySql)
{
    return CClientDBManager::Guard(where, -1, [&] {
        if (!CClientDBManager::Execute(sql, params))
            return -1;
        return CClientDBManager::ExecScalar(keySql);
    });
}

// The texts of column `text` of the rows whose column `key` is an item of keys ("3|12|40"),
// joined by '|' in the engine's order; empty for an empty list, no match, no database or an
// engine error, and ok (when given) tells the last two from the others.
inline QString JoinedTexts(const char* where, const char* table, const char* text, const char* key,
                           const QString& keys, bool* ok = nullptr)
{
    if (ok)
        *ok = true;
    const QString list = keys.trimmed();
    if (list.isEmpty())
        return QString();
    const std::string sql =
        std::string("SELECT ") + text + " FROM " + table + " WHERE " + CDBSearch::KeyListHas(":list", key) + ";";
    bool read = false;
    const QString joined = CClientDBManager::Guard(where, QString(), [&] {
        QStringList texts;
        if (!CClientDBManager::m_DB.IsOpen())
            return QString();
        CppSQLite3Query query;
        query.Open(sql.c_str(), {{":list", Stored(list)}});
        while (!query.IsEOF()) {
            texts << DecodeUtf8Escapes(query.GetStringField(text));
            query.MoveNext();
        }
        read = true;
        return texts.join(QLatin1Char('|'));
    });
    if (ok)
        *ok = read;
    return joined;
}

} // namespace TableRows
