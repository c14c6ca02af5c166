#include "CDBUsrCfg.h"

#include "CClientDBManager.h"
#include "CServer.h"
#include "CppSQLite3Query.h"
#include "SqlBuffer.h"
#include "Utf8Escapes.h"

bool CDBUsrCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,"
        "\t\t\t\t\t %s integer,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text);",
        table.constData(), "bInterval", "nIntervalMin", "strDBSyncData", "bPrintDir", "bPrintInner", "bPrintHall",
        "strPrinter", "strFaxHallUpdate");
    return CClientDBManager::Guard("CDBUsrCfg::CreateTable", false, [&] {
        if (CClientDBManager::IsTabExist(table.constData())) {
            GetGlobalCfg(CServer::m_UsrPref);
            return true;
        }
        CClientDBManager::Execute(sql);
        UsrCfg_s defaults;
        AddGlobalCfg(defaults);
        CServer::m_UsrPref = defaults;
        return true;
    });
}

bool CDBUsrCfg::GetGlobalCfg(UsrCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", "TCUsrCfg");
    return CClientDBManager::Guard("CDBUsrCfg::GetGlobalCfg", false, [&] {
        CppSQLite3Query query;
        query.Open(sql);
        if (query.IsEOF())
            return false;
        cfg.bInterval = query.GetIntField("bInterval") != 0 ? 1 : 0;
        cfg.nIntervalMin = query.GetIntField("nIntervalMin");
        cfg.strDBSyncData = DecodeUtf8Escapes(query.GetStringField("strDBSyncData"));
        cfg.bPrintDir = query.GetIntField("bPrintDir") != 0 ? 1 : 0;
        cfg.bPrintInner = query.GetIntField("bPrintInner") != 0 ? 1 : 0;
        cfg.bPrintHall = query.GetIntField("bPrintHall") != 0 ? 1 : 0;
        cfg.strPrinter = DecodeUtf8Escapes(query.GetStringField("strPrinter"));
        cfg.strFaxHallUpdate = DecodeUtf8Escapes(query.GetStringField("strFaxHallUpdate"));
        return true;
    });
}

bool CDBUsrCfg::AddGlobalCfg(UsrCfg_s& cfg)
{
    SqlBuffer sql;
    FormatSql(sql,
        "INSERT INTO %s(bInterval,nIntervalMin,strDBSyncData,bPrintDir,bPrintInner,bPrintHall,strPrinter,"
        "strFaxHallUpdate) values(%d, %d, %s, %d, %d, %d, %s, %s);",
        "TCUsrCfg", cfg.bInterval, cfg.nIntervalMin, SqlText(cfg.strDBSyncData).c_str(), cfg.bPrintDir,
        cfg.bPrintInner, cfg.bPrintHall, SqlText(cfg.strPrinter).c_str(), SqlText(cfg.strFaxHallUpdate).c_str());
    return CClientDBManager::Guard("CDBUsrCfg::AddGlobalCfg", false, [&] { return CClientDBManager::Execute(sql); });
}
