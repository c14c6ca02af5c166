/*
 * Joins default copies and own flows to composed texts, and takes an own flow out again. The
 * defaults are first turned into display items, which the two CC functions then look for as plain
 * substrings. JoinOwnFlow and StripOwnFlow are counterparts built on the same arrow character.
 */
#include "ComposeAddresses.h"

#include "ApprovalFlow.h"
#include "CDBGlobalCfg.h"
#include "RecipientList.h"

namespace {

QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

GlobalCfg_s ReadComposeGlobalCfg()
{
    GlobalCfg_s cfg;
    if (!CDBGlobalCfg::GetGlobalCfg(cfg)) {
        cfg.HideCC = false;
        cfg.CheckExpLast = true;
        cfg.BadgeExpLast = true;
    }
    return cfg;
}

QStringList FillDefaultCC(const QString& sendCC, const std::vector<UserInfo_s>& users,
                          const std::vector<ContactInfo_s>& contacts)
{
    QStringList items;
    // Each number is converted alone so that it gives one item of its own; without its ';' the
    // item can be searched for in a list whatever follows it there.
    for (const QString& number : sendCC.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        items << NumberListToRecipients(users, contacts, number).remove(QLatin1Char(';'));
    return items;
}

QString ReAddDefaultCC(const QString& cc, const QStringList& defaults)
{
    QString result = cc;
    // The search runs on the growing result, so a default that occurs twice is appended once.
    for (const QString& item : defaults)
        if (!result.contains(item))
            AppendRecipientItem(result, item);
    return result;
}

QString LoadedCCWithDefaults(const QString& loadedCC, const QString& sendCC, const QStringList& defaults,
                             const std::vector<UserInfo_s>& users, const std::vector<ContactInfo_s>& contacts)
{
    if (loadedCC.isEmpty())
        return NumberListToRecipients(users, contacts, sendCC);
    QString result = loadedCC;
    for (const QString& item : defaults)
        if (!loadedCC.contains(item))
            AppendRecipientItem(result, item);
    return result;
}

QString JoinOwnFlow(const QString& extra, const QString& own, bool ownLast)
{
    if (own.isEmpty())
        return extra;
    if (extra.isEmpty())
        return own;
    const QString arrow = QStringLiteral(" ") + QChar(FlowArrow) + QStringLiteral(" ");
    return ownLast ? extra + arrow + own : own + arrow + extra;
}

QString StripOwnFlow(const QString& flow, const QString& own)
{
    const QChar arrow(FlowArrow);
    const QStringList steps = flow.split(arrow);
    const QStringList mine = own.split(arrow);
    const auto same = [](const QStringList& a, const QStringList& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (WithoutBlanks(a[i]) != WithoutBlanks(b[i]))
                return false;
        return true;
    };
    // Splitting an empty text still gives one empty step, so an empty own flow has to be caught
    // before the steps are compared.
    if (own.isEmpty() || flow.isEmpty())
        return flow;
    if (same(steps, mine))
        return QString();
    const qsizetype n = mine.size();
    if (steps.size() > n) {
        // The first steps are tried before the last. With the own flow A, n is 1 and A → B → A
        // becomes B → A; C → A fails here, matches at its end below and becomes C.
        if (same(steps.mid(0, n), mine))
            return steps.mid(n).join(arrow).trimmed();
        if (same(steps.mid(steps.size() - n), mine))
            return steps.mid(0, steps.size() - n).join(arrow).trimmed();
    }
    return flow;
}
