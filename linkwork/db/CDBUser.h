#pragma once
// The table TCLocalUser: the organisation's users as the client knows them, the logged-on
// user's own row among them. Its key SUserID is the server's user id. SPassWord holds the
// password digest the server protocol needs; it is never logged or shown.
//
// Searches take a column of the table by name (any case; anything else is refused with false
// and an empty list), a pattern with the "*" and "?" wildcards, and conditions as CDBCondition.
// List reads empty the list first and fill Groups only in GetLocalUsersEx1.
#include "CDBCondition.h"
#include "Records.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDBUser
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // One user by id, or by log-on id (compared ignoring the case of the Latin letters); false
    // and the record untouched when there is none.
    static bool GetLocalUser(int userId, UserInfo_s& user);
    static bool GetLocalUser(const QString& loginId, UserInfo_s& user);

    static bool GetLocalUsers(std::vector<UserInfo_s>& users);
    // The users whose column matches the pattern.
    static bool GetLocalUsers(std::vector<UserInfo_s>& users, const QString& column, const QString& pattern);
    // The pickers' search: with the column "Groups" (exactly) and a pattern other than "*", the
    // users classified by a property whose name matches; otherwise as above. Groups is read.
    static bool GetLocalUsersEx1(std::vector<UserInfo_s>& users, const QString& column, const QString& pattern);
    // The users whose column matches the pattern and who meet the condition (for instance
    // Permission HasKey "13").
    static bool GetLocalUsersByPermission(std::vector<UserInfo_s>& users, const QString& column,
                                          const QString& pattern, const CDBCondition& condition);
    // As GetLocalUsersByPermission, and only users with a BadgeList that is not blank.
    static bool GetLocalUserWithBadges(std::vector<UserInfo_s>& users, const QString& column, const QString& pattern,
                                       const CDBCondition& condition);
    // The users whose "|"-separated list in the column holds one of the values as a whole item
    // (seal 3 matches 3|12, not 13); no value matches no user.
    static bool GetLocalUsers(std::vector<UserInfo_s>& users, const QString& column, const QStringList& values);
    // The users who meet the condition and, unless the list is empty, hold one of the values.
    static bool GetLocalUsersByPermission(std::vector<UserInfo_s>& users, const QString& column,
                                          const QStringList& values, const CDBCondition& condition);

    // All 29 columns, SUserID included.
    static bool AddLocalUser(UserInfo_s& user);
    // Every column but SUserID of the row of user.SUserID; true also when no row has it.
    static bool ModiLocalUser(UserInfo_s& user);
    static bool DelLocalUser(int userId);
    // Deletes every user but the one with this id.
    static bool DelAllUser(int keepUserId);
};
