#include "CDBInternalCode.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBInternalCode::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "Code", "Province", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
