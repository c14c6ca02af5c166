#pragma once
// Approval and seal flows in their two forms. The id form, kept in records and user rows and
// sent to the server, has terms "U<user id>" (approval) or "U<user id>B<seal id>" (seal) joined
// by '&', '|' and parentheses, steps joined by the arrow U+2192 and no blanks. The display form
// names each user by its recipient item ("name[number:ext]"), a seal holder by that item and
// "[seal name]"; blanks may stand anywhere and are removed before any check or conversion.
// Stateless; failures show only in the result.
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

// The arrow between the steps of a flow.
inline constexpr char16_t FlowArrow = u'\u2192';

// name[number:ext][seal] or name[number][seal]; the brackets also for an empty name, the seal
// bracket only for a non-empty seal name.
QString MakeBadgeHolderItem(const QString& name, const QString& number, const QString& ext, const QString& seal);
// Reads a seal-holder item: the address bracket as ParseRecipientItem does, then the seal
// bracket, which must end the item. An empty item gives true with empty outputs; seal is only
// written when a seal bracket is found.
bool ParseBadgeHolderItem(const QString& item, QString& name, QString& number, QString& ext, QString& seal);
// BadgeID of the first seal named exactly so; -1 when none.
int FindBadgeIdByName(const QString& seal, const std::vector<BadgeList_s>& badges);
// The name of the user's seal with that id, read from the seal table; empty for id 0 (without
// reading) and for an id without a seal.
QString GetBadgeNameById(int badgeId);
// Appends to names the seal name of every id of the '|'-separated list that has a seal.
void BadgeIdsToNames(const QString& ids, const std::vector<BadgeList_s>& badges, QStringList& names);

// A seal term "U<user id>B<seal id>" as its two pieces, the texts between its letters U and B as
// written; false when splitting at those letters does not give exactly two non-empty pieces.
bool SplitSealTerm(const QString& term, QString& userId, QString& sealId);

// Every occurrence of term in text that is not followed by a decimal digit, replaced (so U1 is
// not replaced inside U12). An empty term leaves the text as it is.
QString ReplaceFlowItem(const QString& text, const QString& term, const QString& replacement);

// Id form to display form; a user id without a user shows as "<id>;". Without users the flow
// comes back as it is.
QString AuditFlowToDisplay(const std::vector<UserInfo_s>& users, const QString& flow);
// The same for seal terms; a term that is not "U<id>B<id>" stays as it is, a seal id without a
// seal drops the seal bracket.
QString BadgeFlowToDisplay(const std::vector<BadgeList_s>& badges, const std::vector<UserInfo_s>& users,
                           const QString& flow);
// Display form to id form. A term naming no user ends the conversion: the result is the steps
// converted so far, each followed by the arrow.
QString AuditFlowToIds(const QString& flow, const std::vector<UserInfo_s>& users);
// The same for seal flows; a seal name without a seal gives an empty text.
QString BadgeFlowToIds(const QString& flow, const std::vector<UserInfo_s>& users,
                       const std::vector<BadgeList_s>& badges);

// Whether a display-form approval flow is well formed: no empty step, every term a known user,
// every step a complete expression of "and", "or" and parentheses. An empty flow is valid.
bool CheckAuditFlow(const QString& flow, const std::vector<UserInfo_s>& users);
// The same for seal flows: every term a seal-holder item whose seal exists (the holder is not
// looked up; the conversion to ids does that).
bool CheckBadgeFlow(const QString& flow, const std::vector<UserInfo_s>& users, const std::vector<BadgeList_s>& badges);
