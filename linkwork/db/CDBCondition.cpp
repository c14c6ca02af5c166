/*
 * Turns a list of criteria into two forms: Build gives SQL with placeholders and the values to
 * bind, and Text gives a readable rendering that is not run. Both walk m_criteria in order and
 * descend into groups of alternatives, Build through BuildInto and Text through GroupText and
 * AlternativeText, which call each other. One counter and one value list pass through the whole
 * descent of a Build, so placeholder names stay distinct at every depth. Nothing is checked while
 * criteria are added; columns and operators are judged in Build.
 */
#include "CDBCondition.h"

#include "CDBSearch.h"
#include "Utf8Escapes.h"

// The overload picked fixes the type inside the QVariant, and BuildInto and CriterionText later
// branch on that type to tell text from numbers.
CDBCondition& CDBCondition::Add(const QString& column, Op op, int value)
{
    m_criteria.push_back({column, op, QVariant(value), {}});
    return *this;
}

CDBCondition& CDBCondition::Add(const QString& column, Op op, double value)
{
    m_criteria.push_back({column, op, QVariant(value), {}});
    return *this;
}

CDBCondition& CDBCondition::Add(const QString& column, Op op, const QString& value)
{
    m_criteria.push_back({column, op, QVariant(value), {}});
    return *this;
}

namespace {

// Returns the pointer from the allowed list, not the caller's text, so only the table's own
// spelling can reach the SQL. Null means the column is unknown.
const char* Canonical(const std::vector<const char*>& allowed, const QString& column)
{
    for (const char* name : allowed)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return name;
    return nullptr;
}

// Null for Like, NotLike and HasKey. Both callers handle those three in cases of their own before
// they use the result, and a new operator without a symbol needs the same.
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

CDBCondition& CDBCondition::AddAnyOf(std::vector<CDBCondition> alternatives)
{
    // An empty anyOf marks an ordinary criterion, so an empty group stored here would be read as
    // one with a blank column name.
    if (!alternatives.empty())
        m_criteria.push_back({QString(), Equal, QVariant(), std::move(alternatives)});
    return *this;
}

bool CDBCondition::Build(const std::vector<const char*>& allowed, const char* prefix, std::string& where,
                         DaoParams& params) const
{
    // Work goes into locals so that a refusal deep inside a group leaves where and params
    // untouched. Numbering restarts at cond0 on each call, so names are unique within one Build
    // only.
    std::string built;
    DaoParams values;
    int counter = 0;
    if (!BuildInto(allowed, prefix ? prefix : "", built, values, counter))
        return false;
    where = built;
    params.insert(params.end(), values.begin(), values.end());
    return true;
}

// On failure values may already hold entries from earlier criteria; Build throws them away.
bool CDBCondition::BuildInto(const std::vector<const char*>& allowed, const std::string& prefix, std::string& where,
                             DaoParams& values, int& counter) const
{
    std::string built;
    for (const Criterion& c : m_criteria) {
        std::string term;
        if (!c.anyOf.empty()) {
            // Two alternatives x = 1 and y = 2 give "((x = :cond0)) OR ((y = :cond1))", and the
            // outer pair added below keeps the OR from mixing with neighbouring ANDs. An
            // alternative without criteria contributes "1 = 1", which makes the group hold for
            // every row.
            for (const CDBCondition& alternative : c.anyOf) {
                std::string part;
                if (!alternative.BuildInto(allowed, prefix, part, values, counter))
                    return false;
                term += (term.empty() ? "(" : " OR (") + part + ")";
            }
            if (!built.empty())
                built += " AND ";
            built += "(" + term + ")";
            continue;
        }
        const char* name = Canonical(allowed, c.column);
        if (!name)
            return false;
        const std::string column = prefix + name;
        const std::string param = "cond" + std::to_string(counter++);
        const bool isText = c.value.typeId() == QMetaType::QString;
        switch (c.op) {
        case Like:
        case NotLike:
            if (!isText)
                return false;
            term = CDBSearch::Like(column.c_str(), param.c_str(), c.value.toString(), values);
            if (c.op == NotLike)
                term = "NOT (" + term + ")";
            break;
        // No type check here: a number is looked for as its text, 7 as "7".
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
            // Makes text inequality ignore ASCII case, in line with Equal. The ordering operators
            // get no collation here.
            if (isText && c.op == NotEqual)
                term += " COLLATE NOCASE";
            break;
        }
        if (!built.empty())
            built += " AND ";
        built += "(" + term + ")";
    }
    where = built.empty() ? std::string("1 = 1") : built;
    return true;
}

namespace {

QString CriterionText(const CDBCondition::Criterion& c)
{
    QString value;
    if (c.value.typeId() == QMetaType::QString) {
        // Quotes are doubled after encoding, so the literal matches the stored form: it's becomes
        // 'it''s'.
        value = EncodeUtf8Escapes(c.value.toString());
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        value = QLatin1Char('\'') + value + QLatin1Char('\'');
    } else {
        value = c.value.toString();
    }
    switch (c.op) {
    case CDBCondition::Equal:
        return c.column + QLatin1Char('=') + value;
    case CDBCondition::NotEqual:
        return c.column + QLatin1String("<>") + value;
    case CDBCondition::Like:
        return c.column + QLatin1String(" LIKE ") + value;
    case CDBCondition::NotLike:
        return c.column + QLatin1String(" NOT LIKE ") + value;
    case CDBCondition::HasKey:
        return c.column + QLatin1String(" HAS ") + value;
    default:
        return c.column + QLatin1String(Comparison(c.op)) + value;
    }
}

} // namespace

// Parentheses appear only where OR would otherwise leave the grouping unclear: one criterion gives
// x=1, two give (x=1 AND y=2).
QString CDBCondition::AlternativeText() const
{
    QString text;
    for (const Criterion& c : m_criteria) {
        if (!text.isEmpty())
            text += QLatin1String(" AND ");
        text += c.anyOf.empty() ? CriterionText(c) : QLatin1Char('(') + GroupText(c.anyOf) + QLatin1Char(')');
    }
    return m_criteria.size() > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString CDBCondition::GroupText(const std::vector<CDBCondition>& alternatives)
{
    QString text;
    for (const CDBCondition& alternative : alternatives)
        text += (text.isEmpty() ? QString() : QStringLiteral(" OR ")) + alternative.AlternativeText();
    return text;
}

// With x=1 and a group of y=2 and z=3 the result is "(x=1)AND(y=2 OR z=3)". Columns appear as the
// caller spelled them, unchecked, and an empty condition gives an empty string where Build gives
// "1 = 1".
QString CDBCondition::Text() const
{
    QString text;
    for (const Criterion& c : m_criteria) {
        const QString term = c.anyOf.empty() ? CriterionText(c) : GroupText(c.anyOf);
        text += (text.isEmpty() ? QString() : QStringLiteral("AND")) + QLatin1Char('(') + term + QLatin1Char(')');
    }
    return text;
}
