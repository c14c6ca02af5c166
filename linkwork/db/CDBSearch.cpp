#include "CDBSearch.h"

#include "Utf8Escapes.h"

QString CDBSearch::ParamName(const char* param)
{
    return QLatin1Char(':') + QLatin1String(param);
}

QString CDBSearch::LikePattern(const QString& wildcards)
{
    // The escaping keeps '*', '?', '%', '_' and '\' as they are, so the wildcards can be told
    // apart after it; every other character is compared in its stored form, like the rows.
    const QString stored = EncodeUtf8Escapes(wildcards);
    QString pattern;
    pattern.reserve(stored.size() + 8);
    for (QChar c : stored) {
        switch (c.unicode()) {
        case u'*':
            pattern += QLatin1Char('%');
            break;
        case u'?':
            pattern += QLatin1Char('_');
            break;
        case u'%':
        case u'_':
        case u'\\':
            pattern += QLatin1Char('\\');
            pattern += c;
            break;
        default:
            pattern += c;
        }
    }
    return pattern;
}

std::string CDBSearch::Like(const char* column, const char* param, const QString& wildcards, DaoParams& params)
{
    params.emplace_back(ParamName(param), LikePattern(wildcards));
    return std::string(column) + " LIKE :" + param + " ESCAPE '\\'";
}

std::string CDBSearch::TextEquals(const char* column, const char* param, const QString& value, DaoParams& params)
{
    // The stored form writes every character above 127 as upper-case escapes and never writes
    // a bare '=', so folding the Latin letters cannot make two different escapes equal.
    params.emplace_back(ParamName(param), EncodeUtf8Escapes(value));
    return std::string(column) + " = :" + param + " COLLATE NOCASE";
}

std::string CDBSearch::KeyListHas(const char* listColumn, const char* keyExpr)
{
    return std::string("instr('|' || ") + listColumn + " || '|', '|' || trim(" + keyExpr + ") || '|') > 0";
}

std::string CDBSearch::HasKey(const char* listColumn, const char* param, const QString& key, DaoParams& params)
{
    params.emplace_back(ParamName(param), EncodeUtf8Escapes(key.trimmed()));
    return KeyListHas(listColumn, (std::string(":") + param).c_str());
}

std::string CDBSearch::PropertyNameMatch(const char* groupsColumn, const char* param, const QString& wildcards,
                                         DaoParams& params)
{
    return "EXISTS (SELECT 1 FROM TCProperty p WHERE " + KeyListHas(groupsColumn, "p.IncID") + " AND "
        + Like("p.SName", param, wildcards, params) + ")";
}
