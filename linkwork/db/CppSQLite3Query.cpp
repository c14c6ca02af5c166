/*
 * Reads the current row's fields by column name, with a plain default in place of null; the named
 * getters first turn the name into an index, and the integer getter leaves the rest to its index
 * form.
 */
#include "CppSQLite3Query.h"

#include "CClientDBManager.h"

#include <climits>
#include <cstdlib>

CppSQLite3Query::CppSQLite3Query(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase ? pDatabase : &CClientDBManager::m_DB)
{
}

CppSQLite3Query::~CppSQLite3Query() = default;

QString CppSQLite3Query::GetStringField(const char* field) const
{
    const int index = GetFieldIndex(field);
    if (IsFieldNull(index))
        return QString();
    return GetFieldText(index);
}

int CppSQLite3Query::GetIntField(const char* field) const
{
    return GetIntField(GetFieldIndex(field));
}

int CppSQLite3Query::GetIntField(int index) const
{
    int64_t integer = 0;
    if (GetFieldIfInteger(index, integer)) // nearly every call: asked first, in one engine call
        return static_cast<int>(integer);
    // Only a text is worth parsing here: null, a real or a blob gives 0, so the real 2.7 reads as
    // 0 while the text "2.7" reads as 2.
    switch (GetFieldType(index)) {
    case DaoFieldType::Text: {
        // Leading blanks, a sign, then digits up to the first other character.
        const QByteArray text = GetFieldText(index).toUtf8();
        // strtoll stops at its own limits on a longer run of digits, so the two checks below still
        // hold: "3000000000" gives 2147483647 and "abc" gives 0.
        const long long value = std::strtoll(text.constData(), nullptr, 10);
        if (value > INT_MAX)
            return INT_MAX;
        if (value < INT_MIN)
            return INT_MIN;
        return static_cast<int>(value);
    }
    default:
        return 0;
    }
}

double CppSQLite3Query::GetFloatField(const char* field) const
{
    const int index = GetFieldIndex(field);
    if (IsFieldNull(index))
        return 0.0;
    return GetFieldDouble(index);
}
