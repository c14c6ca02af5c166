#pragma once
// The table TCChannelConfig: the configuration of the server's fax lines (no key). A line is
// one channel of one card: it is looked up, changed and deleted by the pair, never by the
// channel alone, since two cards may number their channels alike.
#include "Records.h"

#include <QString>

#include <vector>

class CDBChannelCfg
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // Every line in the engine's order; the vector is emptied first.
    static bool GetChannels(std::vector<ChannelConfig_s>& channels);
    // The line (card, channel); false and the record untouched when there is none.
    static bool GetOneChannel(const QString& cardId, int channel, ChannelConfig_s& config);
    static bool AddChCfg(ChannelConfig_s& config);
    // Rewrites the other columns of the line (config.CardID, config.Channel).
    static bool ModiChCfg(ChannelConfig_s& config);
    static bool DelChCfg(const QString& cardId, int channel);
};
