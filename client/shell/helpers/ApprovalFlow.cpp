/*
 * Converts approval and seal flows between user-readable text and ids, and checks the readable
 * form. The public functions supply a lambda that resolves one term, while the templates
 * CheckFlow, FlowToIds and FlowToDisplay do the splitting and reassembly. The first two remove
 * blanks and work step by step between arrows; FlowToDisplay replaces tokens across the whole
 * flow. Only the checks run the muParser grammar test, so a conversion to ids does not prove that
 * the operators and parentheses fit together.
 */
#include "ApprovalFlow.h"

#include "CDBBadge.h"
#include "CommonText.h"
#include "RecipientList.h"

#include <muParser.h>

#include <optional>
#include <vector>

namespace {

// Separates the terms inside one step. TokenDelimiters adds the arrow because FlowToDisplay takes
// a whole flow apart without splitting it into steps first.
const char16_t TermDelimiters[] = u"&|()";
const char16_t TokenDelimiters[] = {FlowArrow, u'&', u'|', u'(', u')', 0};
// One value per term of a step; a longer step is refused as malformed rather than cut.
constexpr qsizetype MaxStepTerms = 4096;

// The result points into the caller's vector and is valid only while that vector is unchanged;
// null means no such id.
const UserInfo_s* FindUser(const std::vector<UserInfo_s>& users, int id)
{
    for (const UserInfo_s& user : users)
        if (user.SUserID == id)
            return &user;
    return nullptr;
}

const BadgeList_s* FindBadge(const std::vector<BadgeList_s>& badges, int id)
{
    for (const BadgeList_s& badge : badges)
        if (badge.BadgeID == id)
            return &badge;
    return nullptr;
}

QString UnknownUser(int id)
{
    return QString::number(id) + QLatin1Char(';');
}

// muParser calls operators as functions on doubles, so truth is expressed as 0 or 1.
double And(double a, double b)
{
    return a != 0 && b != 0;
}

double Or(double a, double b)
{
    return a != 0 || b != 0;
}

// Whether a step whose terms have become variable names is a complete infix expression of
// "and", "or" and parentheses. The value does not matter, only whether the parser accepts it.
bool IsWellFormedStep(const QString& step)
{
    QStringList terms;
    SplitStringBy(step, terms, TermDelimiters, false);
    if (terms.size() > MaxStepTerms)
        return false;
    // The blanks around the words are essential: "U1&U2" has to become "U1 and U2", since
    // "U1andU2" would read as a single variable name.
    QString expression = step;
    expression.replace(QLatin1Char('&'), QStringLiteral(" and "));
    expression.replace(QLatin1Char('|'), QStringLiteral(" or "));
    // The parser keeps pointers to these values, so the vector gets its full size before the first
    // DefineVar and must not be resized afterwards.
    std::vector<double> values(size_t(terms.size()), 0.0);
    try {
        mu::Parser parser;
        // muParser 2 spells its logical operators "&&" and "||"; the flows' words are defined here.
        parser.DefineOprt("and", And, mu::prLAND);
        parser.DefineOprt("or", Or, mu::prLOR);
        for (qsizetype k = 0; k < terms.size(); k++)
            parser.DefineVar(terms.at(k).toStdString(), &values[size_t(k)]);
        parser.SetExpr(expression.toStdString());
        // The expression is actually parsed on evaluation; a dangling operator or an unbalanced
        // parenthesis throws here.
        parser.Eval();
    } catch (const mu::Parser::exception_type&) {
        return false;
    }
    return true;
}

// The step's terms, each replaced (as plain text) by what resolve makes of it; false as soon as
// resolve refuses a term.
template <typename Resolve>
bool RewriteTerms(QString& step, Resolve resolve)
{
    // The terms are collected before the step is edited. Each replacement covers every occurrence,
    // so a term written twice is already converted everywhere on its first turn.
    QStringList terms;
    SplitStringBy(step, terms, TermDelimiters, false);
    for (const QString& term : terms) {
        QString replacement;
        if (!resolve(term, replacement))
            return false;
        step.replace(term, replacement);
    }
    return true;
}

template <typename Resolve>
bool CheckFlow(const QString& flow, Resolve resolve)
{
    if (flow.isEmpty())
        return true;
    QStringList steps;
    // Empty pieces are kept here, unlike in FlowToIds, so that a doubled or trailing arrow is
    // caught by the isEmpty test below.
    SplitString(RemoveSpaces(flow), steps, QChar(FlowArrow), true);
    for (QString& step : steps) {
        // The order matters: the grammar test needs terms already rewritten to plain names such as
        // U5, because the brackets and colon of a display item are not part of a variable name.
        if (step.isEmpty() || !RewriteTerms(step, resolve) || !IsWellFormedStep(step))
            return false;
    }
    return true;
}

// Display form to ids, step by step. resolve answers 1 with the replacement, 0 for a term whose
// user is unknown (the steps done so far are the result) and -1 for a term that spoils the
// whole flow (empty result).
template <typename Resolve>
QString FlowToIds(const QString& flow, Resolve resolve)
{
    if (flow.isEmpty())
        return QString();
    QStringList steps;
    SplitString(RemoveSpaces(flow), steps, QChar(FlowArrow), false);
    QString result;
    for (qsizetype s = 0; s < steps.size(); s++) {
        QString step = steps.at(s);
        QStringList terms;
        SplitStringBy(step, terms, TermDelimiters, false);
        for (const QString& term : terms) {
            QString replacement;
            const int outcome = resolve(term, replacement);
            // Steps are appended only when complete. If the second of three steps names an unknown
            // user and the first became U1, the result is "U1" followed by an arrow.
            if (outcome == 0)
                return result;
            if (outcome < 0)
                return QString();
            step.replace(term, replacement);
        }
        result += step;
        // The last step gets no arrow, so a fully converted flow can be told from one that was cut
        // short after a step.
        if (s + 1 < steps.size())
            result += QChar(FlowArrow);
    }
    return result;
}

// Id form to display form: every token of the flow is replaced by what display makes of it
// (the token stays when display gives nothing).
template <typename Display>
QString FlowToDisplay(const QString& flow, Display display)
{
    QStringList tokens;
    SplitStringBy(flow, tokens, TokenDelimiters, false);
    QString result = flow;
    for (const QString& token : tokens) {
        if (const std::optional<QString> item = display(token))
            result = ReplaceFlowItem(result, RemoveSpaces(token), *item);
    }
    return result;
}

} // namespace

QString MakeBadgeHolderItem(const QString& name, const QString& number, const QString& ext, const QString& seal)
{
    QString item = name + QLatin1Char('[') + JoinColonPair(number, ext) + QLatin1Char(']');
    if (!seal.isEmpty())
        item += QLatin1Char('[') + seal + QLatin1Char(']');
    return item;
}

bool ParseBadgeHolderItem(const QString& item, QString& name, QString& number, QString& ext, QString& seal)
{
    qsizetype numberEnd;
    if (ReadAddressBracket(item, name, number, ext, numberEnd) < 0)
        return item.isEmpty();
    // The search starts behind the address bracket. In "Li[123:4][Seal]" the seal bracket opens at
    // 9 and closes at 14, so the four characters from 10 on are the name.
    const qsizetype sealOpen = item.indexOf(QLatin1Char('['), numberEnd + 1);
    if (sealOpen < 0)
        return false;
    const qsizetype sealClose = item.indexOf(QLatin1Char(']'), sealOpen + 1);
    if (sealClose < 0)
        return false;
    seal = item.mid(sealOpen + 1, sealClose - sealOpen - 1);
    // Text behind the seal bracket makes the result false, although seal has already been written
    // by then.
    return sealClose == item.size() - 1;
}

int FindBadgeIdByName(const QString& seal, const std::vector<BadgeList_s>& badges)
{
    for (const BadgeList_s& badge : badges)
        if (badge.BadgeName == seal)
            return badge.BadgeID;
    return -1;
}

QString GetBadgeNameById(int badgeId)
{
    if (badgeId == 0)
        return QString();
    std::vector<BadgeList_s> badges;
    // Each call fetches the seals again; BadgeIdsToNames takes a list already loaded, which suits
    // repeated lookups better.
    CDBBadge::GetBadges(badges);
    const BadgeList_s* badge = FindBadge(badges, badgeId);
    return badge ? badge->BadgeName : QString();
}

void BadgeIdsToNames(const QString& ids, const std::vector<BadgeList_s>& badges, QStringList& names)
{
    QStringList pieces;
    SplitString(ids, pieces, QLatin1Char('|'), false);
    // Ids without a seal are skipped, so positions in names need not match positions in ids.
    for (const QString& piece : pieces)
        if (const BadgeList_s* badge = FindBadge(badges, ReadLeadingInt(piece)))
            names.append(badge->BadgeName);
}

bool SplitSealTerm(const QString& term, QString& userId, QString& sealId)
{
    QStringList pieces;
    // "U12B3" gives the pieces "12" and "3".
    SplitStringBy(term, pieces, u"UB", false);
    if (pieces.size() != 2)
        return false;
    userId = pieces.at(0);
    sealId = pieces.at(1);
    return true;
}

QString ReplaceFlowItem(const QString& text, const QString& term, const QString& replacement)
{
    if (term.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        // Replacing U1 by X in "U12&U1": the hit at 0 is followed by the digit 2, so "U12" is
        // copied and the search resumes at 3; the hit at 4 ends the text, giving "U12&X".
        const qsizetype at = text.indexOf(term, from);
        if (at < 0)
            break;
        const qsizetype after = at + term.size();
        if (after < text.size() && text.at(after) >= u'0' && text.at(after) <= u'9') {
            // Part of a longer term (U1 inside U12): keep it and go on after that digit.
            result += QStringView(text).mid(from, after + 1 - from);
            from = after + 1;
            continue;
        }
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        // Positions refer to the original text, so an inserted replacement is not searched again
        // during this call, even if it contains the term.
        from = after;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString AuditFlowToDisplay(const std::vector<UserInfo_s>& users, const QString& flow)
{
    if (users.empty())
        return flow;
    return FlowToDisplay(flow, [&](const QString& token) -> std::optional<QString> {
        QString digits = token;
        // "U12" is reduced to "12" before it is read as a number.
        digits.remove(QLatin1Char('U')).remove(QLatin1Char(' '));
        const int id = ReadLeadingInt(digits);
        const UserInfo_s* user = FindUser(users, id);
        return user ? MakeRecipient(user->SUserName, user->FaxTel, user->FaxExt) : UnknownUser(id);
    });
}

QString BadgeFlowToDisplay(const std::vector<BadgeList_s>& badges, const std::vector<UserInfo_s>& users,
                           const QString& flow)
{
    if (users.empty())
        return flow;
    return FlowToDisplay(flow, [&](const QString& token) -> std::optional<QString> {
        QString userText, sealText;
        if (!SplitSealTerm(token, userText, sealText))
            return std::nullopt;
        const int userId = ReadLeadingInt(userText);
        const UserInfo_s* user = FindUser(users, userId);
        if (!user)
            return UnknownUser(userId);
        const BadgeList_s* badge = FindBadge(badges, ReadLeadingInt(sealText));
        return MakeBadgeHolderItem(user->SUserName, user->FaxTel, user->FaxExt, badge ? badge->BadgeName : QString());
    });
}

QString AuditFlowToIds(const QString& flow, const std::vector<UserInfo_s>& users)
{
    return FlowToIds(flow, [&](const QString& term, QString& replacement) {
        QString name, number, ext;
        // The parse result is not used here; whether the term counts is decided by the user lookup
        // alone.
        ParseRecipientItem(term, name, number, ext);
        const int userId = FindUserIdByAddress(name, number, ext, users);
        if (userId < 1)
            return 0;
        replacement = QStringLiteral("U%1").arg(userId);
        return 1;
    });
}

QString BadgeFlowToIds(const QString& flow, const std::vector<UserInfo_s>& users,
                       const std::vector<BadgeList_s>& badges)
{
    return FlowToIds(flow, [&](const QString& term, QString& replacement) {
        QString name, number, ext, seal;
        ParseBadgeHolderItem(term, name, number, ext, seal);
        const int userId = FindUserIdByAddress(name, number, ext, users);
        // The user is looked up before the seal, so a term in which both are unknown ends the
        // conversion with the steps done so far rather than with an empty text.
        if (userId < 1)
            return 0;
        const int badgeId = FindBadgeIdByName(seal, badges);
        if (badgeId < 1)
            return -1;
        replacement = QStringLiteral("U%1B%2").arg(userId).arg(badgeId);
        return 1;
    });
}

bool CheckAuditFlow(const QString& flow, const std::vector<UserInfo_s>& users)
{
    return CheckFlow(flow, [&](const QString& term, QString& replacement) {
        QString name, number, ext;
        // An approval term may hold one bracket pair at most, which turns away a seal-holder item
        // with its second bracket.
        if (term.count(QLatin1Char('[')) > 1 || term.count(QLatin1Char(']')) > 1
            || !ParseRecipientItem(term, name, number, ext))
            return false;
        const int userId = FindUserIdByAddress(name, number, ext, users);
        if (userId < 1)
            return false;
        replacement = QStringLiteral("U%1").arg(userId);
        return true;
    });
}

bool CheckBadgeFlow(const QString& flow, const std::vector<UserInfo_s>& /*users*/,
                    const std::vector<BadgeList_s>& badges)
{
    return CheckFlow(flow, [&](const QString& term, QString& replacement) {
        QString name, number, ext, seal;
        if (term.count(QLatin1Char('[')) > 2 || term.count(QLatin1Char(']')) > 2
            || !ParseBadgeHolderItem(term, name, number, ext, seal))
            return false;
        const int badgeId = FindBadgeIdByName(seal, badges);
        if (badgeId < 1)
            return false;
        // The replacement serves only as a variable name for the grammar test, so the holder can
        // be left out. Two holders of seal 3 joined by '&' become "B3&B3", which is still well
        // formed.
        replacement = QStringLiteral("B%1").arg(badgeId);
        return true;
    });
}
