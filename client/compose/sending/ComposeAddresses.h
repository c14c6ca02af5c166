#pragma once
// How the user's default copies and own flows join the addresses and flows of a composed fax.
// All texts are in display form.
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

// The compose settings, with the values that apply when they cannot be read: copies not shown
// in the CC box, own flows after the chosen ones.
GlobalCfg_s ReadComposeGlobalCfg();

// The display items of the default copies (a '|'-separated number list), each without its ';'.
QStringList FillDefaultCC(const QString& sendCC, const std::vector<UserInfo_s>& users,
                          const std::vector<ContactInfo_s>& contacts);
// The CC list with every default item it lacks (anywhere in the text) appended, each closed by ';'.
QString ReAddDefaultCC(const QString& cc, const QStringList& defaults);
// A CC list loaded from a record, with every default item it lacks appended, each closed by
// ';'; an empty list becomes the default copies themselves.
QString LoadedCCWithDefaults(const QString& loadedCC, const QString& sendCC, const QStringList& defaults,
                             const std::vector<UserInfo_s>& users, const std::vector<ContactInfo_s>& contacts);

// The flow box of a chosen (extra) flow and the user's own flow: "extra → own" when the own flow
// comes last, "own → extra" otherwise; either alone when the other is empty.
QString JoinOwnFlow(const QString& extra, const QString& own, bool ownLast);
// The chosen part of a flow that may hold the own flow as its first or last steps, or be it (a
// record's flow was saved with the own flow joined in): the flow without those steps; the flow
// itself when it does not hold the own flow (blanks do not count in the comparison).
QString StripOwnFlow(const QString& flow, const QString& own);
