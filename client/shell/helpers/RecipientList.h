#pragma once
// Recipient lists of the client: display lists ("name[number:ext];" items separated by ';') as
// people see and type them, and the number lists ("number:ext" separated by '|') that fax
// records store and the server receives. The item forms themselves are the library's
// (RecipientText.h). Stateless; failures show only in the result.
#include "RecipientText.h"
#include "Records.h"

#include <QString>

#include <vector>

// Whether a number or extension may be dialled: a number text with "#", "," and "*" allowed.
bool IsFaxNumberText(const QString& text);
// True when every item of the display list has a valid address; an empty list is valid.
bool CheckRecipientList(const QString& list);
// The number list of a display list, and its addresses in order into pairs (duplicates kept).
// Any invalid item gives an empty text and leaves pairs empty.
QString RecipientsToNumberList(const QString& list, std::vector<StringPair>& pairs);
// Whether an item of the display list has this address (number and extension), read as the list's
// checks read it.
bool HasRecipientAddress(const QString& list, const QString& number, const QString& ext);
// Appends the display item closed by ';', after a ';' of its own when the list does not end with one.
void AppendRecipientItem(QString& list, const QString& item);
// The display list of a number list, each address named after the first user, else the first
// contact, with exactly that number and extension; every item ends with ';'. With no users and
// no contacts the trimmed number list comes back as it is.
QString NumberListToRecipients(const std::vector<UserInfo_s>& users, const std::vector<ContactInfo_s>& contacts,
                               const QString& list);
// Whether the trimmed text contains the written address of any user (a plain substring test, so
// 5566 is found inside 855667).
bool ContainsLocalUserNumber(const std::vector<UserInfo_s>& users, const QString& text);
// SUserID of the first user with exactly this number and extension and this name, spaces left
// out (the approval and seal flows lose their spaces before their terms are read, so a user called
// "Demo Two" stands there as DemoTwo); -1 when none.
int FindUserIdByAddress(const QString& name, const QString& number, const QString& ext,
                        const std::vector<UserInfo_s>& users);
