#pragma once
// Addresses of fax recipients in their written and display forms. An address is a fax number
// with an optional extension (a line inside the fax system), written "number:ext" or "number";
// a display item adds the name: "name[number:ext]" or "name[number]". Nothing is escaped: the
// first '[' ends the name and the first ':' after it ends the number.
#include "Records.h"

#include <QString>

#include <utility>

// Two texts that travel together: (number, extension) of an address, or a row of a batch.
using StringPair = std::pair<QString, QString>;

// first, ':' and second; first alone when second is empty.
QString JoinColonPair(const QString& first, const QString& second);
// first = the text before the first ':', second = the text after it; without ':' the whole text
// and an empty second. Both outputs are emptied first.
void SplitColonPair(const QString& text, QString& first, QString& second);
// The display item of an address, with brackets only when there is a name.
QString MakeRecipient(const QString& name, const QString& number, const QString& ext);
// Reads "name[number:ext]" or "name[number]". An empty item gives true with three empty outputs;
// no '[', or no ']' where one must close, gives false. Text after the closing ']' also gives
// false, but the outputs read up to then stay filled, for callers that accept such items.
bool ParseRecipientItem(const QString& item, QString& name, QString& number, QString& ext);
// The address bracket of item as ParseRecipientItem reads it (outputs emptied first): the index
// of its closing ']', or -1 when there is no '[' or no ']' where one must close. numberEnd gets
// the index of the ':' or ']' that ends the number. Items that add a further bracket (seal
// holders: "name[number:ext][seal]") read on from there.
qsizetype ReadAddressBracket(const QString& item, QString& name, QString& number, QString& ext, qsizetype& numberEnd);
// The numbers a fax goes to, as the user is told of the fax: the written addresses of its
// recipients, then of its copies (both '|' lists), each once, joined by "、".
QString FaxNumbersText(const Record_s& fax);
