/*
 * Builds and takes apart the written addresses of fax recipients. One bracket reader does the
 * parsing of display items, and the stricter whole-item check is laid over its result. Splitting
 * never fails: what is absent comes back as an empty text.
 */
#include "RecipientText.h"

#include "CommonText.h"

QString JoinColonPair(const QString& first, const QString& second)
{
    return second.isEmpty() ? first : first + QLatin1Char(':') + second;
}

void SplitColonPair(const QString& text, QString& first, QString& second)
{
    first.clear();
    second.clear();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        first = text;
        return;
    }
    first = text.left(colon);
    second = text.mid(colon + 1);
}

QString MakeRecipient(const QString& name, const QString& number, const QString& ext)
{
    const QString address = JoinColonPair(number, ext);
    return name.isEmpty() ? address : name + QLatin1Char('[') + address + QLatin1Char(']');
}

bool ParseRecipientItem(const QString& item, QString& name, QString& number, QString& ext)
{
    qsizetype numberEnd;
    const qsizetype close = ReadAddressBracket(item, name, number, ext, numberEnd);
    // The bracket must close on the last character. "A[12:3]" closes at index 6 of 7 characters
    // and passes; "A[12:3]x" also closes at 6 but has 8, so it gives false with the outputs
    // filled.
    return item.isEmpty() || (close >= 0 && close == item.size() - 1);
}

qsizetype ReadAddressBracket(const QString& item, QString& name, QString& number, QString& ext, qsizetype& numberEnd)
{
    name.clear();
    number.clear();
    ext.clear();
    numberEnd = -1;
    const qsizetype open = item.indexOf(QLatin1Char('['));
    if (open < 0)
        return -1;
    name = item.left(open);
    const qsizetype colon = item.indexOf(QLatin1Char(':'), open + 1);
    if (colon >= 0) {
        number = item.mid(open + 1, colon - open - 1);
        numberEnd = colon;
        const qsizetype close = item.indexOf(QLatin1Char(']'), colon + 1);
        // Without a closing ']' the result is -1 and ext stays empty, but number and numberEnd are
        // already set; in the form without ':' they are set only when the bracket closes.
        if (close >= 0)
            ext = item.mid(colon + 1, close - colon - 1);
        return close;
    }
    const qsizetype close = item.indexOf(QLatin1Char(']'), open + 1);
    if (close >= 0) {
        number = item.mid(open + 1, close - open - 1);
        numberEnd = close;
    }
    return close;
}

QString FaxNumbersText(const Record_s& fax)
{
    QStringList numbers;
    for (const QString& list : {fax.TargetNum, fax.CCNum}) {
        QStringList items;
        SplitString(list, items, QLatin1Char('|'), false);
        for (const QString& item : items) {
            const QString number = item.trimmed();
            // Blank items pass the split and are dropped here after trimming. The whole address is
            // compared, so "12:1" and "12:2" both stay, while a copy to an address already among
            // the recipients is not repeated.
            if (!number.isEmpty() && !numbers.contains(number))
                numbers << number;
        }
    }
    return numbers.join(QStringLiteral("、"));
}
