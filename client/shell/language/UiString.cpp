/*
 * Looks up interface texts by id, module first and built-in table second, and fills in their
 * placeholders; the WithReason pair adds a translated reason line.
 */
#include "UiString.h"

#include "LanguageTable.h"
#include "ToviFaxCStringTable.h"

#include <algorithm>

QString LoadUiString(unsigned int id)
{
    QString text = LanguageModuleString(id);
    if (text.isEmpty())
        text = ToviFaxCStringTable().text(id);
    return text;
}

QString FillUiText(QString text, const QStringList& values)
{
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        const qsizetype s = text.indexOf(QLatin1String("%s"), from);
        qsizetype at = d < 0 ? s : (s < 0 ? d : std::min(d, s));
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // Searching resumes behind the inserted value, so a placeholder inside it survives: "%s:
        // %d" with "50%d" and "3" gives "50%d: 3".
        from = at + value.size();
    }
    return text;
}

QString WithReason(const QString& text, const QString& reason)
{
    constexpr unsigned int IDS_REASON = 40402;
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + LoadUiString(IDS_REASON).arg(reason);
}

QString WithReason(unsigned int textId, const QString& reason)
{
    return WithReason(LoadUiString(textId), reason);
}
