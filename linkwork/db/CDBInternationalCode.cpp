#include "CDBInternationalCode.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBInternationalCode::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "Code", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
