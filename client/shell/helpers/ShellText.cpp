/*
 * Tests text endings, matches dialling codes by prefix and rewrites file dialog filters into Qt's
 * form. Both code look-ups share one template, so the order of the rows decides the match for
 * either table.
 */
#include "ShellText.h"

#include <QRegularExpression>

namespace {

template <typename Code>
int FindCode(const std::vector<Code>& codes, const QString& number)
{
    for (size_t i = 0; i < codes.size(); i++)
        // An empty code row would claim every number.
        if (!codes[i].Code.isEmpty() && number.startsWith(codes[i].Code))
            return int(i);
    return -1;
}

} // namespace

bool EndsWithChar(const QString& text, QChar ch)
{
    if (text.isEmpty())
        return true;
    // Walks back over blanks to the last other character, so "a; " ends with ';'.
    for (qsizetype i = text.size() - 1; i >= 0; i--)
        if (text.at(i) != QLatin1Char(' '))
            return text.at(i) == ch;
    return false;
}

int FindInternalCode(const std::vector<InternalCode_s>& codes, const QString& number)
{
    return FindCode(codes, number);
}

int FindInternationalCode(const std::vector<InternationalCode_s>& codes, const QString& number)
{
    return FindCode(codes, number);
}

QStringList FileFilterToNameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "All (*.*)|*.*||" splits into four parts: the first two give "All (*)", and the empty pair
    // after them ends the loop. A last part without a partner is not read.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() || patterns.isEmpty())
            break;
        // "*.*" means every file; to Qt it means only names with a dot.
        QString qtPatterns = patterns;
        // Only a whole pattern is replaced, so "a*.*" stays. The lookahead leaves the ';'
        // unconsumed for the next match, which lets neighbours in "*.*;*.*" both change.
        qtPatterns.replace(QRegularExpression(QStringLiteral("(^|;)\\*\\.\\*(?=;|$)")), QStringLiteral("\\1*"));
        const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        if (description.endsWith(suffix) && qtPatterns == patterns)
            filters.append(description);
        else if (description.endsWith(suffix))
            filters.append(description.chopped(suffix.size()).trimmed() + QStringLiteral(" (") + qtPatterns + QLatin1Char(')'));
        else
            filters.append(description + QStringLiteral(" (") + qtPatterns + QLatin1Char(')'));
    }
    return filters;
}
