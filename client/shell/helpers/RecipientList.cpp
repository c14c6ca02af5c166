/*
 * Converts between the display lists people type and the number lists that are stored, and looks
 * addresses up among users and contacts. Reading a display list goes through ItemAddress, so
 * checking, converting and searching split an item into number and extension alike. The way back
 * takes each stored address, finds its owner by exact match and writes a display item. Nothing is
 * kept between calls.
 */
#include "RecipientList.h"

#include "CommonText.h"

#include <QStringList>

namespace {

// The address of one display-list item: the bracket form when it yields a number, otherwise
// the whole item read as "number:ext". Text after the closing bracket is not looked at.
bool ItemAddress(const QString& item, QString& number, QString& ext)
{
    QString name;
    ParseRecipientItem(item, name, number, ext);
    // An item such as "5566:12" has no bracket form to give a number, so it is split at the colon
    // instead, which sets both number and ext anew.
    if (number.isEmpty())
        SplitColonPair(item, number, ext);
    return IsFaxNumberText(number) && (ext.isEmpty() || IsFaxNumberText(ext));
}

// The first user or contact with exactly this number and extension.
template <typename Row>
const Row* FindByAddress(const std::vector<Row>& rows, const QString& number, const QString& ext)
{
    // The result points into the caller's vector and holds only while that vector is unchanged.
    // Both row types fit because each has FaxTel and FaxExt.
    for (const Row& row : rows)
        if (row.FaxTel == number && row.FaxExt == ext)
            return &row;
    return nullptr;
}

} // namespace

bool IsFaxNumberText(const QString& text)
{
    return IsNumberText(text, QStringLiteral("#,*"));
}

bool CheckRecipientList(const QString& list)
{
    QStringList items;
    SplitString(list, items, QLatin1Char(';'), false);
    QString number, ext;
    for (const QString& item : items)
        if (!ItemAddress(item, number, ext))
            return false;
    return true;
}

QString RecipientsToNumberList(const QString& list, std::vector<StringPair>& pairs)
{
    pairs.clear();
    QStringList items;
    SplitString(list, items, QLatin1Char(';'), false);
    QString numbers;
    // Addresses gather here and reach pairs only once the last item has passed, so a bad item
    // after good ones leaves no partial list. A list without items also returns an empty text;
    // CheckRecipientList tells that case from an invalid one.
    std::vector<StringPair> found;
    for (const QString& item : items) {
        QString number, ext;
        if (!ItemAddress(item, number, ext))
            return QString();
        if (!numbers.isEmpty())
            numbers += QLatin1Char('|');
        // Names are dropped here: "Demo[5566:12];7788:3" becomes "5566:12|7788:3".
        numbers += JoinColonPair(number, ext);
        found.emplace_back(number, ext);
    }
    pairs = std::move(found);
    return numbers;
}

bool HasRecipientAddress(const QString& list, const QString& number, const QString& ext)
{
    QStringList items;
    SplitString(list, items, QLatin1Char(';'), false);
    for (const QString& item : items) {
        QString itemNumber, itemExt;
        ItemAddress(item.trimmed(), itemNumber, itemExt);
        // Both parts must be equal as text, so 5566 without an extension does not match 5566:12.
        if (itemNumber == number && itemExt == ext)
            return true;
    }
    return false;
}

void AppendRecipientItem(QString& list, const QString& item)
{
    // Trailing blanks are ignored in this test, so a list ending in "; " gets no second ';', and a
    // blank list gets none in front of its first item.
    if (!list.trimmed().isEmpty() && !list.trimmed().endsWith(QLatin1Char(';')))
        list += QLatin1Char(';');
    list += item + QLatin1Char(';');
}

QString NumberListToRecipients(const std::vector<UserInfo_s>& users, const std::vector<ContactInfo_s>& contacts,
                               const QString& list)
{
    const QString trimmed = list.trimmed();
    if ((users.empty() && contacts.empty()) || trimmed.isEmpty())
        return trimmed;
    QStringList pieces;
    SplitString(trimmed, pieces, QLatin1Char('|'), false);
    QString result;
    for (const QString& piece : pieces) {
        QString number, ext;
        SplitColonPair(piece, number, ext);
        QString item;
        // Users are searched before contacts, so a contact sharing a user's address never gives
        // the name. An address found in neither still yields an item, without a name, and no
        // recipient is lost.
        if (const UserInfo_s* user = FindByAddress(users, number, ext))
            item = MakeRecipient(user->SUserName, user->FaxTel, user->FaxExt);
        else if (const ContactInfo_s* contact = FindByAddress(contacts, number, ext))
            item = MakeRecipient(contact->SName, contact->FaxTel, contact->FaxExt);
        else
            item = MakeRecipient(QString(), number, ext);
        result += item + QLatin1Char(';');
    }
    return result;
}

bool ContainsLocalUserNumber(const std::vector<UserInfo_s>& users, const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const UserInfo_s& user : users) {
        const QString address = MakeRecipient(QString(), user.FaxTel, user.FaxExt);
        // A user without a fax number would otherwise be "found" in every text.
        if (!address.isEmpty() && trimmed.contains(address))
            return true;
    }
    return false;
}

int FindUserIdByAddress(const QString& name, const QString& number, const QString& ext,
                        const std::vector<UserInfo_s>& users)
{
    const QString wanted = RemoveSpaces(name);
    // Spaces are removed from both names before comparing, so users at one address whose names
    // differ only in spaces count as the same and the first row wins.
    for (const UserInfo_s& user : users)
        if (user.FaxTel == number && user.FaxExt == ext && RemoveSpaces(user.SUserName) == wanted)
            return user.SUserID;
    return -1;
}
