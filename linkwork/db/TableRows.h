#pragma once
// The steps every table class repeats: one statement under the database lock, its values bound
// (texts in their stored form), an engine error turned into the failed result (a duplicate key,
// a text the engine refuses), the lock released on every exit.
#include "CClientDBManager.h"
#include "CppSQLite3Query.h"
#include "DaoTypes.h"
#include "Utf8Escapes.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace TableRows {

// A text value as it is stored and compared.
inline QVariant Stored(const QString& text)
{
    return EncodeUtf8Escapes(text);
}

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

// One fresh record per row, appended in the engine's order; true also for no rows. rows is not
// emptied here: the callers that promise an empty start clear it themselves.
template <class R, class ReadRow>
bool AppendAll(const char* where, const char* sql, const DaoParams& params, std::vector<R>& rows, ReadRow readRow)
{
    return CClientDBManager::Guard(where, false, [&] {
        CppSQLite3Query query;
        query.Open(sql, params);
        while (!query.IsEOF()) {
            R rec;
            readRow(query, rec);
            rows.push_back(rec);
            query.MoveNext();
        }
        return true;
    });
}

// A change statement; false when no database is open or the engine refuses it.
inline bool Change(const char* where, const char* sql, const DaoParams& params = {})
{
    return CClientDBManager::Guard(where, false, [&] { return CClientDBManager::Execute(sql, params); });
}

} // namespace TableRows
