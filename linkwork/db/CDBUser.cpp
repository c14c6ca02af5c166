#include "CDBUser.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBUser::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s char(30),\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(),
        "SUserID", "LoginID", "SPassWord", "SUserName", "OrgID", "SPosition", "FaxTel", "FaxExt",
        "OfficeTel", "OfficeExt", "MobileTel", "Permission", "Email", "FaxToEMail", "MSN", "QQ", "BadgeList",
        "CC", "SendCC", "PersonalChannel", "CheckExp", "BadgeExp", "Province", "City", "SSection",
        "DefaultNum", "Enable", "Remark", "Groups");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
