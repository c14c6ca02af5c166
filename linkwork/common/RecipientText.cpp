#include "RecipientText.h"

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
    name.clear();
    number.clear();
    ext.clear();
    if (item.isEmpty())
        return true;
    const qsizetype open = item.indexOf(QLatin1Char('['));
    if (open < 0)
        return false;
    name = item.left(open);
    qsizetype close;
    const qsizetype colon = item.indexOf(QLatin1Char(':'), open + 1);
    if (colon >= 0) {
        number = item.mid(open + 1, colon - open - 1);
        close = item.indexOf(QLatin1Char(']'), colon + 1);
        if (close < 0)
            return false;
        ext = item.mid(colon + 1, close - colon - 1);
    } else {
        close = item.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            return false;
        number = item.mid(open + 1, close - open - 1);
    }
    return close == item.size() - 1;
}
