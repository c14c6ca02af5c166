#pragma once
// What the database refused of a fax record or the user's row (a full disk most often), held in
// memory until it lands: this is its one owner. It holds
//   - the kept changes of fax records (a deletion among them), which the record layer (CDBFaxRec)
//     reads into every row, so that the client's list shows them as if stored;
//   - new records waiting for room (a failure copy an answer of the server made), each with the
//     RecID of the record whose change depends on it until it is stored;
//   - user rows waiting for room.
// All of it belongs to one database, the one open when the first of it came: another database
// opened drops all of it together (said once in the log); while none is open it waits.
//
// The store lands new records before the changes that depend on them, whoever lands the change
// (a retry, the server's next answer, the user's write, a deletion): the end of a fax never lands
// before the copy of the numbers it did not reach. One follower hears of every change of the
// store, whoever made it (CKeptWrites: it shows the records that landed, writes the reserve file
// from the store, tries again on its timer and tells the user): the store has no timer of its own.
#include "FaxRecChange.h"
#include "Records.h"

#include <cstddef>
#include <map>
#include <vector>

class CKeptStore
{
public:
    // What is kept for one fax record.
    struct Change
    {
        FaxRecChange change;
        bool deleted = false;
    };

    // The kept changes, by RecID.
    static const std::map<int, Change>& Changes();

    // A new record the database refused, kept to be added; its RecID is that of the record whose
    // change depends on it.
    static void AddWaiting(const Record_s& record);
    // The new records waiting, in the order they came.
    static const std::vector<Record_s>& Waiting();
    // Stores the new records waiting, in the order they came, up to the last one the record's
    // change depends on; false at the first the database refuses. True when none waits for it.
    static bool LandFirst(int recId);
    // The new records stored since last asked, as stored (with their RecIDs): to be shown.
    static std::vector<Record_s> TakeLanded();

    // The user's row replaced, or added when there is none and add is true; false when refused.
    static bool WriteUser(const UserInfo_s& user, bool add);
    // Keeps the user's row to be written so.
    static void KeepUser(const UserInfo_s& user, bool add);
    // How many user rows are kept.
    static std::size_t UserRows();

    // One try of everything kept, in the order it lands: user rows, new records, then the changes
    // (each after the records it depends on). False at the first refusal, the rest waiting for the
    // next try, and while the database it belongs to is not open.
    static bool Land();

    // Whether nothing is kept.
    static bool IsEmpty();
    // Lets everything go without telling (the end of the library).
    static void Forget();
    // Who hears of every change of the store (null: no one).
    static void SetFollower(void (*changed)());

private:
    // The record layer alone keeps and ends a change of a record, as it writes the record: no one
    // else lets a kept change go unmade, or keeps one that was not tried.
    friend class CDBFaxRec;
    // Keeps what is to be made of the record (in place of what was kept for it) / lets it go: made,
    // or its record gone.
    static void Keep(int recId, const Change& kept);
    static void End(int recId);
};
