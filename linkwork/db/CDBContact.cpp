#include "CDBContact.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBContact::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "ContactID", "PublicContactID", "Private", "SName", "Department", "SPosition", "Company", "Address",
        "FaxTel", "FaxExt", "OfficeTel", "OfficeExt", "MobileTel", "Email", "MSN", "QQ", "Website",
        "Province", "City", "SSection", "Remark", "Groups");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
