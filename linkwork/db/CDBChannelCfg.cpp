#include "CDBChannelCfg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBChannelCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "CardID", "Channel", "ChannelName", "TelNum", "PreNum", "FavourableNumInland", "FavourableNumIntern",
        "Type", "RingTime", "Category", "OrgID", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
