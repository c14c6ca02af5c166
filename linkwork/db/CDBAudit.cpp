#include "CDBAudit.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBAudit::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s float,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "FaxID", "UserID", "BadgeID", "Agree", "Angle", "StartX", "StartY", "Factor", "Page",
        "StepNum", "Remark", "Data", "DateBadge", "BadeFile");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
