#pragma once
// The cover and the header/footer tables are twins: the same six columns under other names,
// the same statements. Both classes run this one implementation with their own names; Columns
// gives the table, its column names and the record's members:
//   using Record = CoverListInf_s;
//   static constexpr const char* kTable, kKey, kName, kSubject, kPath;   ("Type", "Remark" shared)
//   static int& Key(Record&); static QString& Name(Record&), Subject(Record&), Path(Record&);
// Type "1" marks a public template, "2" a private one of the user.
#include "CDBSearch.h"
#include "Records.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

#include <QString>

#include <string>
#include <vector>

template <class Columns>
class TemplateListTable
{
public:
    using Record = typename Columns::Record;

    static bool Get(const char* where, int key, Record& rec)
    {
        SqlBuffer sql;
        FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", Columns::kTable, Columns::kKey, key);
        return TableRows::ReadFirst(where, sql, {}, rec, &ReadRow);
    }

    static bool GetAll(const char* where, std::vector<Record>& rows, int type)
    {
        rows.clear();
        const char* condition = TypeCondition(type);
        if (!condition)
            return false;
        SqlBuffer sql;
        if (*condition)
            FormatSql(sql, "SELECT * FROM %s WHERE %s;", Columns::kTable, condition);
        else
            FormatSql(sql, "SELECT * FROM %s;", Columns::kTable);
        return TableRows::AppendAll(where, sql, {}, rows, &ReadRow);
    }

    // column must be one of the table's six (compared without regard to case); any other name
    // is refused, so that the argument can only ever name a column.
    static bool Search(const char* where, std::vector<Record>& rows, const QString& column, const QString& pattern,
                       int type)
    {
        rows.clear();
        const char* condition = TypeCondition(type);
        const char* name = ColumnName(column);
        if (!condition || !name)
            return false;
        DaoParams params;
        const std::string like = CDBSearch::Like(name, "pattern", pattern, params);
        SqlBuffer sql;
        if (*condition)
            FormatSql(sql, "SELECT * FROM %s WHERE %s AND %s;", Columns::kTable, condition, like.c_str());
        else
            FormatSql(sql, "SELECT * FROM %s WHERE %s;", Columns::kTable, like.c_str());
        return TableRows::AppendAll(where, sql, params, rows, &ReadRow);
    }

    static bool SearchName(const char* where, std::vector<Record>& rows, const QString& pattern)
    {
        return Search(where, rows, QString::fromLatin1(Columns::kName), pattern, QUERY_ALL);
    }

    // The key is the server's: it is always written, never left to the counter.
    static bool Add(const char* where, Record& rec)
    {
        SqlBuffer sql;
        FormatSql(sql,
                  "INSERT INTO %s(%s, %s, %s, %s, Type, Remark) VALUES(%d, :name, :subject, :path, :type, :remark);",
                  Columns::kTable, Columns::kKey, Columns::kName, Columns::kSubject, Columns::kPath, Columns::Key(rec));
        return TableRows::Change(where, sql, Texts(rec));
    }

    static bool Modify(const char* where, Record& rec)
    {
        SqlBuffer sql;
        FormatSql(sql,
                  "UPDATE %s SET %s = :name, %s = :subject, %s = :path, Type = :type, Remark = :remark "
                  "WHERE %s = %d;",
                  Columns::kTable, Columns::kName, Columns::kSubject, Columns::kPath, Columns::kKey, Columns::Key(rec));
        return TableRows::Change(where, sql, Texts(rec));
    }

    static bool Delete(const char* where, int key)
    {
        SqlBuffer sql;
        FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", Columns::kTable, Columns::kKey, key);
        return TableRows::Change(where, sql);
    }

    // Every public row; the user's private ones stay.
    static bool DeleteAllPublic(const char* where)
    {
        SqlBuffer sql;
        FormatSql(sql, "DELETE FROM %s WHERE %s = '1';", Columns::kTable, "Type");
        return TableRows::Change(where, sql);
    }

private:
    static DaoParams Texts(Record& rec)
    {
        return {{QStringLiteral("name"), TableRows::Stored(Columns::Name(rec))},
                {QStringLiteral("subject"), TableRows::Stored(Columns::Subject(rec))},
                {QStringLiteral("path"), TableRows::Stored(Columns::Path(rec))},
                {QStringLiteral("type"), TableRows::Stored(rec.Type)},
                {QStringLiteral("remark"), TableRows::Stored(rec.Remark)}};
    }

    // The key and the five texts; the record's two local members are left as they are.
    static void ReadRow(const CppSQLite3Query& query, Record& rec)
    {
        Columns::Key(rec) = query.GetIntField(Columns::kKey);
        Columns::Name(rec) = DecodeUtf8Escapes(query.GetStringField(Columns::kName));
        Columns::Subject(rec) = DecodeUtf8Escapes(query.GetStringField(Columns::kSubject));
        Columns::Path(rec) = DecodeUtf8Escapes(query.GetStringField(Columns::kPath));
        rec.Type = DecodeUtf8Escapes(query.GetStringField("Type"));
        rec.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    }

    // The bits are tested as public (2), private (1), all (16); the first set bit decides, so 3
    // means the public rows. Null for a value without any of them: no caller means such a read.
    static const char* TypeCondition(int type)
    {
        if (type & QUERY_PUBLIC)
            return "Type = '1'";
        if (type & QUERY_PRIVATE)
            return "Type = '2'";
        if (type & QUERY_ALL)
            return "";
        return nullptr;
    }

    static const char* ColumnName(const QString& column)
    {
        const char* const names[] = {Columns::kKey,  Columns::kName, Columns::kSubject,
                                     Columns::kPath, "Type",         "Remark"};
        for (const char* name : names)
            if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return name;
        return nullptr;
    }
};
