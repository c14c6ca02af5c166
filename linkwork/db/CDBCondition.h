#pragma once
// A search condition given as data instead of SQL: criteria on the table's own columns, joined
// with AND, each with a typed value that is bound, never written into the statement, and groups
// of alternatives (each alternative a condition of its own) of which any one may hold. A column
// that the table does not have makes the whole condition refused.
#include "DaoTypes.h"

#include <QString>
#include <QVariant>

#include <string>
#include <vector>

class CDBCondition
{
public:
    enum Op
    {
        Equal,          // text: ignoring the case of the Latin letters (CDBSearch::TextEquals)
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Like,           // text with "*" and "?" wildcards (CDBSearch::LikePattern)
        NotLike,
        HasKey,         // the "|"-separated list in the column holds the value as a whole item
    };

    struct Criterion
    {
        QString column;
        Op op;
        QVariant value; // int, double or QString
        // Not empty: the criterion is a group that holds when any of these holds (column, op
        // and value are not used).
        std::vector<CDBCondition> anyOf;
    };

    CDBCondition& Add(const QString& column, Op op, int value);
    CDBCondition& Add(const QString& column, Op op, double value);
    CDBCondition& Add(const QString& column, Op op, const QString& value);
    CDBCondition& Add(const QString& column, Op op, const char* value) { return Add(column, op, QString::fromUtf8(value)); }

    // A group of alternatives; an empty list is not added.
    CDBCondition& AddAnyOf(std::vector<CDBCondition> alternatives);

    bool IsEmpty() const { return m_criteria.empty(); }
    const std::vector<Criterion>& Criteria() const { return m_criteria; }

    // The criteria as "c1 AND c2 ..." over the columns `allowed` (names compared without
    // regard to case, written as the table spells them), with `prefix` before each column
    // ("a." for an aliased table), values appended to params. "1 = 1" when empty. False,
    // with nothing built, for a column outside `allowed` or a pattern operator on a number.
    bool Build(const std::vector<const char*>& allowed, const char* prefix, std::string& where,
               DaoParams& params) const;

    // The condition as the text a reader compares with a written WHERE clause: each criterion in
    // parentheses, joined by "AND" without blanks ("(A)AND(B)"); texts quoted, in their stored form
    // and with quotes doubled; "=" without blanks, the other comparisons and LIKE with them;
    // alternatives joined by " OR ", one of several criteria in parentheses joined by " AND ".
    // Never given to the engine: Build makes what runs.
    QString Text() const;

private:
    bool BuildInto(const std::vector<const char*>& allowed, const std::string& prefix, std::string& where,
                   DaoParams& values, int& counter) const;
    QString AlternativeText() const;
    static QString GroupText(const std::vector<CDBCondition>& alternatives);

    std::vector<Criterion> m_criteria;
};
