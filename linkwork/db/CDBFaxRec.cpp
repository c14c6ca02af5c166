#include "CDBFaxRec.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"

bool CDBFaxRec::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s INTEGER PRIMARY KEY AUTOINCREMENT,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s text,\t\t\t\t\t %s LONGTEXT,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s float,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s LONGTEXT,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text);",
        table.constData(),
        "RecID", "RecType", "FolderID", "LastFolderID", "SubType", "TradeID", "SealExp", "SentTime", "FaxID",
        "Type", "OPType", "Title", "FaxServerID", "UserID", "TargetNum", "CCNum", "CutNum", "CopyNum",
        "SendNum", "PickupTime", "HangupTime", "SendOnTime", "SendTime", "RecTime", "EndTime", "PageNum",
        "StorePath", "CheckExp", "BadgeExp", "Status", "Cost", "ResendTime", "SpaceTime", "Priority",
        "AutoPrint", "AuditAlwaysEnable", "CostTime", "CheckTime", "SuccessNum", "FailedNum", "SendStatus",
        "RecCh", "StepNum", "BadgeStepNum", "RecGenDate", "Remark", "Data", "SendCh", "OrderNum",
        "DefaultCC", "MailFax", "CardID");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}
