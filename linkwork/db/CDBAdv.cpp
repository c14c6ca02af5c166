/*
 * Reads and writes the rows of TCAdvertisement, one SQL statement per call, with no state kept
 * between calls. Integers are formatted into the statement; texts are bound by name after
 * TableRows::Stored and come back through DecodeUtf8Escapes in ReadRow. The file path changes in
 * both directions: StoredName cuts it to its last component before a write, and ReadRow puts the
 * advertisement folder in front again.
 */
#include "CDBAdv.h"

#include "CClientDBManager.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCAdvertisement";

void ReadRow(const CppSQLite3Query& query, AdvInf_s& adv)
{
    adv.ID = query.GetIntField("ID");
    adv.Type = query.GetIntField("Type");
    // Folder and name are joined with nothing between them, so GetAdvDir has to end in a
    // separator. A record read here can go straight back to ModiAdv: StoredName strips the folder
    // again, so the path does not grow with each round trip.
    adv.Content = GetAdvDir() + DecodeUtf8Escapes(query.GetStringField("Content"));
    adv.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    adv.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
}

// The name the file has in the advertisement folder. The record may carry a path written on
// either system; only its last component is kept, so the stored name cannot lead out of the
// folder. False when that component names no file at all.
bool StoredName(const QString& content, QString& name)
{
    name = GetFileName(content);
    return name != QLatin1String(".") && name != QLatin1String("..");
}

DaoParams Texts(const QString& name, const AdvInf_s& adv)
{
    return {{QStringLiteral("Content"), TableRows::Stored(name)},
            {QStringLiteral("Remark"), TableRows::Stored(adv.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(adv.Data)}};
}

} // namespace

bool CDBAdv::CreateTable(const QString& tableName)
{
    // The bytes need a named variable because FormatSql gets a bare pointer into them. The other
    // methods use kTable, so the caller has to pass that same name for them to find this table.
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "ID", "Type", "Content", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBAdv::GetAdvByRecID(int id, AdvInf_s& adv)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "ID", id);
    return TableRows::ReadFirst("CDBAdv::GetAdvByRecID", sql, {}, adv, &ReadRow);
}

bool CDBAdv::GetAdvs(std::vector<AdvInf_s>& advs)
{
    advs.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBAdv::GetAdvs", sql, {}, advs, &ReadRow);
}

bool CDBAdv::GetAdvByRecType(int type, std::vector<AdvInf_s>& advs)
{
    advs.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s WHERE %s = %d;", kTable, "Type", type);
    return TableRows::AppendAll("CDBAdv::GetAdvByRecType", sql, {}, advs, &ReadRow);
}

bool CDBAdv::AddAdv(AdvInf_s& adv)
{
    QString name;
    // "C:\ads\spring.jpg" is stored as "spring.jpg"; a path ending in ".." is refused here, before
    // a statement is built.
    if (!StoredName(adv.Content, name))
        return false;
    SqlBuffer sql;
    FormatSql(sql, "INSERT INTO %s(ID, Type, Content, Remark, Data) VALUES(%d, %d, :Content, :Remark, :Data);", kTable,
              adv.ID, adv.Type);
    return TableRows::Change("CDBAdv::AddAdv", sql, Texts(name, adv));
}

bool CDBAdv::ModiAdv(AdvInf_s& adv)
{
    QString name;
    if (!StoredName(adv.Content, name))
        return false;
    SqlBuffer sql;
    // Type comes before ID, the reverse of AddAdv. Both are ints, so the compiler would not notice
    // a swap that rewrites the wrong row.
    FormatSql(sql, "UPDATE %s SET Type = %d, Content = :Content, Remark = :Remark, Data = :Data WHERE ID = %d;", kTable,
              adv.Type, adv.ID);
    return TableRows::Change("CDBAdv::ModiAdv", sql, Texts(name, adv));
}

bool CDBAdv::DelAdv(int id)
{
    SqlBuffer sql;
    FormatSql(sql, "DELETE FROM %s WHERE %s = %d;", kTable, "ID", id);
    return TableRows::Change("CDBAdv::DelAdv", sql);
}
