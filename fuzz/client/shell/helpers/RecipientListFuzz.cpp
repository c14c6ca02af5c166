// Arbitrary text (UTF-8) as the recipient fields of a server record and as what a user types:
// the number list through NumberListToRecipients (one user, one contact, and none), the display
// list through CheckRecipientList and RecipientsToNumberList, and each item through
// ParseRecipientItem and ReadAddressBracket. A number list of dialable addresses comes back from
// its display list as it was; the check and the conversion agree; a bracket read names the text
// before it and its number holds no ':'; an address put into a display item reads back as it was.
// Any read outside a buffer, leak, crash or difference is a finding.
#include "CommonText.h"
#include "FuzzCheck.h"
#include "RecipientList.h"

#include <cstdint>
#include <vector>

namespace {

const std::vector<UserInfo_s>& Users()
{
    static const std::vector<UserInfo_s> users = [] {
        UserInfo_s user;
        user.SUserID = 12;
        user.SUserName = QStringLiteral("Sales");
        user.FaxTel = QStringLiteral("5566");
        user.FaxExt = QStringLiteral("12");
        return std::vector<UserInfo_s>{user};
    }();
    return users;
}

const std::vector<ContactInfo_s>& Contacts()
{
    static const std::vector<ContactInfo_s> contacts = [] {
        ContactInfo_s contact;
        contact.SName = QStringLiteral("Office");
        contact.FaxTel = QStringLiteral("7788");
        return std::vector<ContactInfo_s>{contact};
    }();
    return contacts;
}

void FuzzItem(const QString& item)
{
    QString name, number, ext;
    qsizetype numberEnd = -2;
    const qsizetype close = ReadAddressBracket(item, name, number, ext, numberEnd);
    const qsizetype open = item.indexOf(u'[');
    if (open < 0) {
        check(close == -1 && name.isEmpty() && number.isEmpty() && ext.isEmpty() && numberEnd == -1);
    } else {
        check(name == item.left(open));
        check(!number.contains(u':'));
        check(close < 0 || (close > open && item.at(close) == u']' && numberEnd > open && numberEnd <= close));
    }
    QString parsedName, parsedNumber, parsedExt;
    const bool whole = ParseRecipientItem(item, parsedName, parsedNumber, parsedExt);
    check(whole == (item.isEmpty() || (close >= 0 && close == item.size() - 1)));
    check(parsedName == name && parsedNumber == number && parsedExt == ext);

    // The item's text as the three parts of an address: written with a name, read back as it was
    // when no part holds what the form gives a meaning to.
    const QString piece = item.left(16);
    const QString parts[3] = {piece, item.mid(16, 8), item.mid(24, 8)};
    bool plain = !parts[0].isEmpty() && !parts[1].isEmpty();
    for (const QString& part : parts)
        plain = plain && !part.contains(u'[') && !part.contains(u']') && !part.contains(u':');
    if (plain) {
        const QString made = MakeRecipient(parts[0], parts[1], parts[2]);
        check(ParseRecipientItem(made, parsedName, parsedNumber, parsedExt));
        check(parsedName == parts[0] && parsedNumber == parts[1] && parsedExt == parts[2]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // The number list of a record.
    check(NumberListToRecipients({}, {}, text) == text.trimmed());
    const QString display = NumberListToRecipients(Users(), Contacts(), text);
    QStringList pieces;
    SplitString(text.trimmed(), pieces, u'|', false);
    bool dialable = true;
    QStringList written;
    for (const QString& piece : pieces) {
        QString number, ext;
        SplitColonPair(piece, number, ext);
        dialable = dialable && IsFaxNumberText(number) && (ext.isEmpty() || IsFaxNumberText(ext));
        written.append(JoinColonPair(number, ext));
    }
    check(display.count(u';') >= pieces.size());
    std::vector<StringPair> pairs;
    const QString numbers = RecipientsToNumberList(display, pairs);
    if (dialable) {
        check(numbers == written.join(u'|'));
        check(pairs.size() == size_t(pieces.size()));
    }

    // A display list typed or stored.
    std::vector<StringPair> typedPairs{{QStringLiteral("left"), QStringLiteral("over")}};
    const QString typedNumbers = RecipientsToNumberList(text, typedPairs);
    QStringList items;
    SplitString(text, items, u';', false);
    check(CheckRecipientList(text) == (items.isEmpty() || !typedNumbers.isEmpty()));
    check(typedNumbers.isEmpty() ? typedPairs.empty() : typedPairs.size() == size_t(items.size()));
    for (const QString& item : items)
        FuzzItem(item);
    FuzzItem(text);
    return 0;
}
