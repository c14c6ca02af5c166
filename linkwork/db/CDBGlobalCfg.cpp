#include "CDBGlobalCfg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBGlobalCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer);",
        table.constData(),
        "HideCC", "CheckExpLast", "BadgeExpLast");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
