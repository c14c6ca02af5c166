#pragma once

#include <QString>

#include <map>

// Permission numbers the server grants a user. The fixed underlying type lets the set hold any
// number the server sends, also ones without a name here.
enum USER_PERMISSION : int
{
    PERM_SENDFAX = 1,
    PERM_INTERNAL = 2,
    PERM_INTERNATIONAL = 3,
    PERM_AUDIT = 4,
    PERM_INSIDETRANS = 8,
    PERM_OUTSIDETRANS = 9,
    PERM_FAXSAVE = 11,
    PERM_FAXAUDIT = 13,
    PERM_FAXBADGE = 14,
    PERM_RESERVED16 = 16, // only shown by the user-information dialog
    PERM_RECHALLFAX = 17,
    PERM_READHALLFAX = 18,
    PERM_CUTHALLFAX = 19,
    PERM_COPYHALLFAX = 20,
    PERM_OTHERFAX = 21,
    PERM_BADGEEDIT = 22,
    PERM_PUBLICCONTACT = 23,
    PERM_PUBLICFOOTERS = 24,
    PERM_PUBLICCOVERS = 25,
    PERM_INNERUSERS = 26,
    PERM_MULTISEND = 27,
    PERM_SETSENDCH = 28,
    PERM_SETRECCC = 29,
    PERM_PRINTFAX = 30,
};

// The set of permission numbers of the logged-on user.
class CPermission
{
public:
    // Replaces the set by the numbers of a "|"-separated list; each item is read like atoi.
    void ParsePerm(const QString& list);
    bool HasPerm(USER_PERMISSION n) const;

    bool EnableSendFax() const { return HasPerm(PERM_SENDFAX); }
    bool EnableInternal() const { return HasPerm(PERM_INTERNAL); }
    bool EnableInternational() const { return HasPerm(PERM_INTERNATIONAL); }
    bool EnableAudit() const { return HasPerm(PERM_AUDIT); }
    bool EnableInsideTrans() const { return HasPerm(PERM_INSIDETRANS); }
    bool EnableOutsideTrans() const { return HasPerm(PERM_OUTSIDETRANS); }
    bool EnableFaxSave() const { return HasPerm(PERM_FAXSAVE); }
    bool EnableFaxAudit() const { return HasPerm(PERM_FAXAUDIT); }
    bool EnableFaxBadge() const { return HasPerm(PERM_FAXBADGE); }
    bool EnableRecHallFax() const { return HasPerm(PERM_RECHALLFAX); }
    bool EnableReadHallFax() const { return HasPerm(PERM_READHALLFAX); }
    bool EnableCutHallFax() const { return HasPerm(PERM_CUTHALLFAX); }
    bool EnableCopyHallFax() const { return HasPerm(PERM_COPYHALLFAX); }
    bool EnableOtherFax() const { return HasPerm(PERM_OTHERFAX); }
    bool EnableBadgeEdit() const { return HasPerm(PERM_BADGEEDIT); }
    bool EnablePublicContact() const { return HasPerm(PERM_PUBLICCONTACT); }
    bool EnablePublicFooters() const { return HasPerm(PERM_PUBLICFOOTERS); }
    bool EnablePublicCovers() const { return HasPerm(PERM_PUBLICCOVERS); }
    bool EnableInnerUsers() const { return HasPerm(PERM_INNERUSERS); }
    bool EnableMultiSend() const { return HasPerm(PERM_MULTISEND); }
    bool EnableSetSendCh() const { return HasPerm(PERM_SETSENDCH); }
    bool EnableSetRecCC() const { return HasPerm(PERM_SETRECCC); }
    bool EnablePrintFax() const { return HasPerm(PERM_PRINTFAX); }
    // Properties are open to every user.
    bool EnableProperty() const { return true; }

private:
    std::map<USER_PERMISSION, bool> m_Perms;
};
