#include "CDBGroup.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBGroup::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s longtext,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "IncID", "InID", "Belong", "IType", "ID", "SName", "SValue", "Sort", "Remark", "Enable", "Use1",
        "Use2", "Use3");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
