#include "CDBChStatus.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBChStatus::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "RecordID", "ChID", "chType", "CardID", "ChStatus", "ChNumber", "DTMF");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
