#include "CDBBlack.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBBlack::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "BlackID", "BlackNum", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
