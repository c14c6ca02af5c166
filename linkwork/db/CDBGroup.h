#pragma once
// The table TCGroup: the user's address-book groups. A group row has Belong 0 (the client
// writes IType 10 and, right after adding it, its own key into InID); a membership row puts one
// contact (IType 0 public, 1 private; InID its ContactID) or one local user (IType 2; InID its
// SUserID) into the group whose key is its Belong. Deleting a group leaves its memberships.
#include "Records.h"

#include <QString>

#include <vector>

class CDBGroup
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);
    static bool CreateTable();

    // False and the record untouched when there is none.
    static bool GetGroupByInc(int incId, Group_s& group);
    // List reads empty the vector first. Every row by key; the group rows by Sort; the
    // membership rows of one group by Sort.
    static bool GetGroupAll(std::vector<Group_s>& groups);
    static bool GetGroupList(std::vector<Group_s>& groups);
    static bool GetUserList(int groupId, std::vector<Group_s>& members);
    // The group rows whose column (one of the table's, any case) matches the pattern with "*"
    // and "?" wildcards, by Sort; another column is refused with false and an empty list.
    static bool GetGroupByCond(std::vector<Group_s>& groups, const QString& column, const QString& pattern);
    // The members of a group as contact records: its contacts (Private 0 or 1), then its local
    // users (Private 2, ContactID the SUserID). Members whose row is gone are left out.
    static bool GetUserList(int groupId, std::vector<ContactInfo_s>& members);
    // The names of the groups whose keys the "|"-separated list holds (whole keys only),
    // joined with "|"; empty for an empty or blank list. ok (when given) is false when no
    // database is open or the engine failed, so that an error is not taken for no match.
    static QString GetGroupNameByIncList(const QString& keys, bool* ok = nullptr);

    // Adds the row and returns its new key. A membership (Belong not 0) that is already stored
    // with the same Belong, InID and IType is not added again: its key is returned. A group row
    // is always added, so two groups never share a key. -1 when nothing was written.
    static int AddGroup(Group_s& group);
    // Every column but IncID of the row of group.IncID.
    static bool ModiGroup(Group_s& group);
    // The row alone; its memberships stay.
    static bool DelGroup(int incId);
    // Every membership of a group / one membership.
    static bool DelGroupMember(int groupId);
    static bool DelGroupMember(int groupId, int inId, int iType);
    static bool DelAllGroup();
};
