#pragma once
// The pieces every search of the table classes is made of, kept in one place so that the
// tables agree on them:
// - patterns: the user's "*" and "?" wildcards become LIKE's "%" and "_", while a "%", "_" or
//   "\" that the user typed matches itself (LIKE ... ESCAPE '\'). They are matched against the
//   text the user sees, not its stored form: a pattern of hexadecimal digits must not match
//   inside the escapes of other characters, and "?" is one character whatever it is;
// - text equality on identifiers (log-on ids, folder names, order numbers, trade ids) ignores
//   the case of the Latin letters, as the engine of earlier builds did; other characters must
//   be the same;
// - key lists ("3|12|40"): a key is found only as a whole item, so 3 never matches 13 or 30.
// Values are always bound parameters; only the tables' own column names enter the text.
#include "DaoTypes.h"

#include <QString>

#include <string>

class CDaoDatabase;

class CDBSearch
{
public:
    // Makes the functions the searches use known to a newly opened database: every
    // connection that the table classes query must have them.
    static void RegisterFunctions(CDaoDatabase& db);

    // The LIKE pattern for a pattern with "*" and "?" wildcards (plain text, not stored form).
    static QString LikePattern(const QString& wildcards);

    // "decode_text(<column>) LIKE :<param> ESCAPE '\'": the stored text of the column decoded,
    // matched with the pattern made by LikePattern, bound to param.
    static std::string Like(const char* column, const char* param, const QString& wildcards, DaoParams& params);

    // "<column> = :<param> COLLATE NOCASE", with the stored form of the value bound.
    static std::string TextEquals(const char* column, const char* param, const QString& value, DaoParams& params);

    // True when the "|"-separated list holds the key as a whole item ("<keyExpr>" is an SQL
    // expression giving the key, such as a column or a bound parameter).
    static std::string KeyListHas(const char* listColumn, const char* keyExpr);

    // "<column> ... :<param>" where the list column holds the bound key text as a whole item.
    static std::string HasKey(const char* listColumn, const char* param, const QString& key, DaoParams& params);

    // True when some item of the "|"-separated property key list in groupsColumn is the key of
    // a TCProperty row whose name matches the wildcard pattern.
    static std::string PropertyNameMatch(const char* groupsColumn, const char* param, const QString& wildcards,
                                         DaoParams& params);

    // The pickers' search of one column of table alias "a": requested is the name the caller
    // gave, column the table's own name for it. "Groups" is searched by property name
    // (PropertyNameMatch) unless the pattern is "*"; every other column, and "*", by Like.
    static std::string PickerMatch(const QString& requested, const char* column, const char* param,
                                   const QString& wildcards, DaoParams& params);

    static QString ParamName(const char* param);
};
