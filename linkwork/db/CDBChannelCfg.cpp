/*
 * Stores the settings of the fax lines in TCChannelConfig. Channel and RingTime are written into
 * the SQL text as integers, and the other eleven columns are bound through Texts, which serves
 * both insert and update. As the table has no key, the pair of card and channel identifies a line
 * by convention only: the engine does not enforce it, and callers have to keep it unique. ReadRow
 * turns a row back into a record for both the single lookup and the full list.
 */
#include "CDBChannelCfg.h"

#include "CClientDBManager.h"
#include "SqlBuffer.h"
#include "TableRows.h"
#include "Utf8Escapes.h"

namespace {

const char kTable[] = "TCChannelConfig";

void ReadRow(const CppSQLite3Query& query, ChannelConfig_s& config)
{
    // Each text is decoded here because Texts stored it through TableRows::Stored. A new text
    // column needs both sides, or its records would not come back as they were written.
    config.CardID = DecodeUtf8Escapes(query.GetStringField("CardID"));
    config.Channel = query.GetIntField("Channel");
    config.ChannelName = DecodeUtf8Escapes(query.GetStringField("ChannelName"));
    config.TelNum = DecodeUtf8Escapes(query.GetStringField("TelNum"));
    config.PreNum = DecodeUtf8Escapes(query.GetStringField("PreNum"));
    config.FavourableNumInland = DecodeUtf8Escapes(query.GetStringField("FavourableNumInland"));
    config.FavourableNumIntern = DecodeUtf8Escapes(query.GetStringField("FavourableNumIntern"));
    config.Type = DecodeUtf8Escapes(query.GetStringField("Type"));
    config.RingTime = query.GetIntField("RingTime");
    config.Category = DecodeUtf8Escapes(query.GetStringField("Category"));
    config.OrgID = DecodeUtf8Escapes(query.GetStringField("OrgID"));
    config.Remark = DecodeUtf8Escapes(query.GetStringField("Remark"));
    config.Data = DecodeUtf8Escapes(query.GetStringField("Data"));
}

DaoParams CardParam(const QString& cardId)
{
    // Serves the statements whose only bound value is the card, the lookup and the delete. The
    // name has to stay the same as in Texts, since all of them write the condition as "CardID =
    // :card".
    return {{QStringLiteral("card"), TableRows::Stored(cardId)}};
}

DaoParams Texts(const ChannelConfig_s& config)
{
    // Every name here has its placeholder in both AddChCfg and ModiChCfg; a column added to the
    // list has to be added to both statements.
    return {{QStringLiteral("card"), TableRows::Stored(config.CardID)},
            {QStringLiteral("ChannelName"), TableRows::Stored(config.ChannelName)},
            {QStringLiteral("TelNum"), TableRows::Stored(config.TelNum)},
            {QStringLiteral("PreNum"), TableRows::Stored(config.PreNum)},
            {QStringLiteral("FavourableNumInland"), TableRows::Stored(config.FavourableNumInland)},
            {QStringLiteral("FavourableNumIntern"), TableRows::Stored(config.FavourableNumIntern)},
            {QStringLiteral("Type"), TableRows::Stored(config.Type)},
            {QStringLiteral("Category"), TableRows::Stored(config.Category)},
            {QStringLiteral("OrgID"), TableRows::Stored(config.OrgID)},
            {QStringLiteral("Remark"), TableRows::Stored(config.Remark)},
            {QStringLiteral("Data"), TableRows::Stored(config.Data)}};
}

} // namespace

bool CDBChannelCfg::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    SqlBuffer sql;
    // Thirteen names meet thirteen types by position: Channel is second and RingTime ninth, the
    // two "integer" places. Moving a name without its type would give a text column integer
    // affinity, and the engine would then turn a number such as "0123" into 123.
    FormatSql(sql,
        "create table %s(\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s integer,\t\t\t\t\t %s text,\t\t\t\t\t %s text,\t\t\t\t\t %s text,"
        "\t\t\t\t\t %s text);",
        table.constData(),
        "CardID", "Channel", "ChannelName", "TelNum", "PreNum", "FavourableNumInland", "FavourableNumIntern",
        "Type", "RingTime", "Category", "OrgID", "Remark", "Data");
    return CClientDBManager::CreateTableIfMissing(tableName, sql);
}

bool CDBChannelCfg::GetChannels(std::vector<ChannelConfig_s>& channels)
{
    // AppendAll only adds, so the list is emptied here, before the query. If the read then fails,
    // the former contents are already gone.
    channels.clear();
    SqlBuffer sql;
    FormatSql(sql, "SELECT * FROM %s;", kTable);
    return TableRows::AppendAll("CDBChannelCfg::GetChannels", sql, {}, channels, &ReadRow);
}

bool CDBChannelCfg::GetOneChannel(const QString& cardId, int channel, ChannelConfig_s& config)
{
    SqlBuffer sql;
    // The channel alone could match a line of another card. If the pair was stored twice, the
    // engine's order decides which row is read.
    FormatSql(sql, "SELECT * FROM %s WHERE Channel = %d AND CardID = :card;", kTable, channel);
    return TableRows::ReadFirst("CDBChannelCfg::GetOneChannel", sql, CardParam(cardId), config, &ReadRow);
}

bool CDBChannelCfg::AddChCfg(ChannelConfig_s& config)
{
    SqlBuffer sql;
    // With no key to collide with, a second insert of the same card and channel is accepted and
    // makes a second row. Callers that may already have the line check with GetOneChannel and use
    // ModiChCfg instead.
    FormatSql(sql,
              "INSERT INTO %s(CardID, Channel, ChannelName, TelNum, PreNum, FavourableNumInland, FavourableNumIntern, "
              "Type, RingTime, Category, OrgID, Remark, Data) VALUES(:card, %d, :ChannelName, :TelNum, :PreNum, "
              ":FavourableNumInland, :FavourableNumIntern, :Type, %d, :Category, :OrgID, :Remark, :Data);",
              kTable, config.Channel, config.RingTime);
    return TableRows::Change("CDBChannelCfg::AddChCfg", sql, Texts(config));
}

bool CDBChannelCfg::ModiChCfg(ChannelConfig_s& config)
{
    SqlBuffer sql;
    FormatSql(sql,
              "UPDATE %s SET ChannelName = :ChannelName, TelNum = :TelNum, PreNum = :PreNum, "
              "FavourableNumInland = :FavourableNumInland, FavourableNumIntern = :FavourableNumIntern, Type = :Type, "
              "RingTime = %d, Category = :Category, OrgID = :OrgID, Remark = :Remark, Data = :Data "
              "WHERE Channel = %d AND CardID = :card;",
              kTable, config.RingTime, config.Channel);
    return TableRows::Change("CDBChannelCfg::ModiChCfg", sql, Texts(config));
}

bool CDBChannelCfg::DelChCfg(const QString& cardId, int channel)
{
    SqlBuffer sql;
    // Removes every row of the pair, so duplicates of a line go together.
    FormatSql(sql, "DELETE FROM %s WHERE Channel = %d AND CardID = :card;", kTable, channel);
    return TableRows::Change("CDBChannelCfg::DelChCfg", sql, CardParam(cardId));
}
