#include "CDBSearch.h"

#include "CDaoDatabase.h"
#include "Utf8Escapes.h"

namespace {

const char kDecodeFunction[] = "decode_text";

// decode_text(stored): the text a stored form stands for, as UTF-8. Most stored texts hold no
// escape (plain ASCII) and are given back as they are, without a copy; null stays null.
void DecodeStoredText(DaoFunctionCall& call)
{
    if (call.ArgType(0) != DaoFieldType::Text)
        return call.ResultArg(0);
    const std::string_view stored = call.ArgText(0);
    if (stored.find('=') == std::string_view::npos)
        return call.ResultArg(0);
    const QString text = DecodeUtf8Escapes(QString::fromUtf8(stored.data(), qsizetype(stored.size())));
    const QByteArray utf8 = text.toUtf8();
    call.ResultText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

void CDBSearch::RegisterFunctions(CDaoDatabase& db)
{
    db.CreateFunction(kDecodeFunction, 1, DecodeStoredText);
}

QString CDBSearch::ParamName(const char* param)
{
    return QLatin1Char(':') + QLatin1String(param);
}

QString CDBSearch::LikePattern(const QString& wildcards)
{
    // The text ends at its first NUL, as it does when it is stored.
    const qsizetype nul = wildcards.indexOf(QChar(u'\0'));
    const QString text = nul < 0 ? wildcards : wildcards.left(nul);
    QString pattern;
    pattern.reserve(text.size() + 8);
    for (QChar c : text) {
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
    return std::string(kDecodeFunction) + "(" + column + ") LIKE :" + param + " ESCAPE '\\'";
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

std::string CDBSearch::PickerMatch(const QString& requested, const char* column, const char* param,
                                   const QString& wildcards, DaoParams& params)
{
    if (requested == QLatin1String("Groups") && wildcards != QLatin1String("*"))
        return PropertyNameMatch("a.Groups", param, wildcards, params);
    return Like((std::string("a.") + column).c_str(), param, wildcards, params);
}
