#include "CDBCondition.h"

#include "CDBSearch.h"
#include "Utf8Escapes.h"

CDBCondition& CDBCondition::Add(const QString& column, Op op, int value)
{
    m_criteria.push_back({column, op, QVariant(value)});
    return *this;
}

CDBCondition& CDBCondition::Add(const QString& column, Op op, double value)
{
    m_criteria.push_back({column, op, QVariant(value)});
    return *this;
}

CDBCondition& CDBCondition::Add(const QString& column, Op op, const QString& value)
{
    m_criteria.push_back({column, op, QVariant(value)});
    return *this;
}

namespace {

const char* Canonical(const std::vector<const char*>& allowed, const QString& column)
{
    for (const char* name : allowed)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return name;
    return nullptr;
}

const char* Comparison(CDBCondition::Op op)
{
    switch (op) {
    case CDBCondition::Equal:
        return " = ";
    case CDBCondition::NotEqual:
        return " <> ";
    case CDBCondition::Less:
        return " < ";
    case CDBCondition::LessOrEqual:
        return " <= ";
    case CDBCondition::Greater:
        return " > ";
    case CDBCondition::GreaterOrEqual:
        return " >= ";
    default:
        return nullptr;
    }
}

} // namespace

bool CDBCondition::Build(const std::vector<const char*>& allowed, const char* prefix, std::string& where,
                         DaoParams& params) const
{
    std::string built;
    DaoParams values;
    for (size_t i = 0; i < m_criteria.size(); ++i) {
        const Criterion& c = m_criteria[i];
        const char* name = Canonical(allowed, c.column);
        if (!name)
            return false;
        const std::string column = std::string(prefix ? prefix : "") + name;
        const std::string param = "cond" + std::to_string(i);
        const bool isText = c.value.typeId() == QMetaType::QString;
        std::string term;
        switch (c.op) {
        case Like:
        case NotLike:
            if (!isText)
                return false;
            term = CDBSearch::Like(column.c_str(), param.c_str(), c.value.toString(), values);
            if (c.op == NotLike)
                term = "NOT (" + term + ")";
            break;
        case HasKey:
            term = CDBSearch::HasKey(column.c_str(), param.c_str(), c.value.toString(), values);
            break;
        case Equal:
            if (isText) {
                term = CDBSearch::TextEquals(column.c_str(), param.c_str(), c.value.toString(), values);
                break;
            }
            [[fallthrough]];
        default:
            // Texts are compared in their stored form; numbers as numbers.
            values.emplace_back(CDBSearch::ParamName(param.c_str()),
                                isText ? QVariant(EncodeUtf8Escapes(c.value.toString())) : c.value);
            term = column + Comparison(c.op) + ":" + param;
            if (isText && c.op == NotEqual)
                term += " COLLATE NOCASE";
            break;
        }
        if (!built.empty())
            built += " AND ";
        built += "(" + term + ")";
    }
    where = built.empty() ? std::string("1 = 1") : built;
    params.insert(params.end(), values.begin(), values.end());
    return true;
}
