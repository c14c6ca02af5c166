#include "CDBOrg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBOrg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s int,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "OrgID", "OrgTree", "OrgName", "Remark");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
