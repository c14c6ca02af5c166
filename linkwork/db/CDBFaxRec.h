#pragma once
// The table TCFaxRecord: the fax and voice records the client shows in its folders (also the
// layout of TCFaxRecordTemp, see CDBFaxOrder). Only the bare name of a record's stored file is
// kept; every read gives it back as a full path for the logged-on user.
//
// This is the one way to a fax record, for the library and the client alike. What the server did
// to a record (ChangeFaxRec, RemoveFaxRec) is a change of the columns it touched; when the
// database refuses it (a full disk) or the row cannot be read, the change is kept in the store of
// what is kept (CKeptStore, its one owner, with the new records such changes depend on, the user
// rows waiting and the upload in flight), and every read of the table gives the rows with the kept
// changes in them, chosen by what they read as: a record a kept change moves is found in its new
// folder and no longer in its old one, a search by state finds it by its kept state, a record whose
// deletion is kept is found nowhere. A read that cannot read again a row with a kept change fails
// whole. The user's writes are changes of the columns they set too (ChangeFields), made over the
// row as it stands when they land, kept changes included, which land with them: what the user
// changed is what the user's command set, over the row the user saw. Whoever lands a change of a
// record (this layer, for the server, the user or a retry), the store first stores the new records
// it depends on. Only a read that succeeds and finds no row ends a kept change unmade (the record
// is gone). Every landing, keeping and ending goes through the store, which tells its one follower
// (CKeptWrites) of each.
#include "CDBCondition.h"
#include "CKeptStore.h"
#include "FaxRecChange.h"
#include "Records.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CDBFaxRec
{
public:
    // Creates the table when the open database lacks it; an existing table is left as it is.
    static bool CreateTable(const QString& tableName);

    // Every row / the rows of one folder / the rows queued for sending (RecType 1). The vector
    // is emptied first; false when no row matched. ok (when given) is false when the table could
    // not be read (no database, an engine error), a row with a kept change included, true for a
    // table read whole, rows or none.
    static bool GetFaxRecs(std::vector<Record_s>& recs, bool* ok = nullptr);
    static bool GetFaxRecs(std::vector<Record_s>& recs, int folderId, bool* ok = nullptr);
    static bool GetFaxRecUnSend(std::vector<Record_s>& recs);
    // The RecID and the value of one column (as text) of every record of a folder: what a list
    // of many records needs to sort by one column, without reading whole records. False, rows
    // empty, when the column is not one of the table's or the folder holds no record.
    static bool GetFaxRecColumn(std::vector<std::pair<int, QString>>& rows, int folderId, const QString& column);
    // Appends (does not empty) the rows with the server's fax id; false when none. ok (when
    // given) is false when the rows could not be read: no row alone does not tell.
    static bool GetFaxRecByFaxID(std::vector<Record_s>& recs, int faxId, bool* ok = nullptr);

    // One record; false and the record untouched when no row matches. ok (when given) is false
    // when the row could not be read (no database open, an engine error).
    static bool GetFaxRecByRecID(Record_s& rec, int recId, bool* ok = nullptr);
    // The first record of the fax in that folder; ok as GetFaxRecByFaxID's.
    static bool GetFaxRecByFaxFolderID(Record_s& rec, int folderId, int faxId, bool* ok = nullptr);
    // The first record with the order number, compared ignoring the case of the Latin letters.
    static bool GetFaxRecByOrderNum(Record_s& rec, const QString& orderNum);
    // Every order number that is not empty, in table order (a list of orders is checked against
    // them at once); false when they cannot be read.
    static bool GetOrderNums(QStringList& orderNums);

    // The trade id of a record; empty when there is no such record.
    static QString RecIDToTrade(unsigned int recId);
    // The record id / server fax id of the first record with that trade id (compared ignoring
    // the case of the Latin letters); 0xFFFFFFFF when there is none.
    static unsigned int TradeIDToRec(const QString& tradeId);
    static unsigned int TradeIDToFaxID(const QString& tradeId);

    // The fax search: the rows that meet the condition (every row when it is empty; a row with a
    // kept change by its changed values), narrowed
    // in code to records whose approval expression names one of the approvers (byApprovers)
    // and/or whose seal expression names one of the seals (bySeals); with both, a row that
    // passes either comes back once. The vector is emptied first. False only when the
    // condition names a column the table does not have (or on an engine error).
    static bool GetFaxRecByCondition(std::vector<Record_s>& recs, const std::vector<unsigned int>& approverIds,
                                     const std::vector<unsigned int>& sealIds, const CDBCondition& condition,
                                     bool byApprovers, bool bySeals);

    // Inserts the record (its StorePath reduced to the file name in the table, the record keeps
    // what it had); sets and returns the new RecID, -1 when nothing was written.
    static int AddFaxRec(Record_s& rec);
    // Writes every column but RecID to the row of rec.RecID; true also when no row has it. False,
    // nothing written, for a record with a kept change: a whole row could undo it (a row read
    // before the change was kept), and its writers set their fields with ChangeFields.
    static bool ModiFaxRec(Record_s& rec);
    static bool DelFaxRec(int recId);

    // What became of the user's change of a record.
    enum FieldsResult
    {
        FIELDS_STORED,
        FIELDS_REFUSED,     // the database refused it, or the row could not be read: nothing changed
        FIELDS_NO_RECORD,   // there is no such row (or its deletion is kept)
    };
    // The user's change of a record (a read mark, a move, a new subject, a draft saved again): the
    // columns it sets, over the row as it stands when it lands, what is kept for the row in it
    // (made with it). now: the row as stored then, when stored. A change the row has already (as
    // it reads, kept changes in it) writes nothing and is stored.
    static FieldsResult ChangeFields(int recId, const FaxRecChange& change, Record_s& now);
    // The records of one fax the server handed over, written as one, all or none: each in place of
    // the row inPlaceOf names for it (it takes that RecID; the row is one this layer read a moment
    // ago, what is kept for it in it), as a whole row that makes what is kept for that row; else (0) added, with a new RecID. False when the database refused any of them: none is stored, and what is kept
    // stays kept, so the fax is whole or not there at all.
    static bool WriteAsOne(std::vector<Record_s>& recs, const std::vector<int>& inPlaceOf);

    // What became of a change the server made.
    enum ChangeResult
    {
        CHANGE_STORED,    // written
        CHANGE_KEPT,      // refused, or the row could not be read: kept, and read in every row
        CHANGE_NO_RECORD, // a read that succeeded found no such row (or its deletion is kept)
    };

    // The stored row itself, without what is kept for it (to tell what is kept); as
    // GetFaxRecByRecID otherwise.
    static bool GetStoredFaxRec(Record_s& rec, int recId, bool* ok = nullptr);

private:
    // The server's changes are made by the library's writer of them (CKeptWrites), which tries
    // what is kept first; the store of what is kept makes its changes again (WriteKept).
    friend class CKeptWrites;
    friend class CKeptStore;
    // The server's change of a record, over the kept ones of that record and the row as it
    // stands; kept when it cannot be written now.
    static ChangeResult ChangeFaxRec(int recId, const FaxRecChange& change);
    // The server's deletion of a record; kept when it cannot be made now, with what is kept for it
    // and what before tells of it (what the server did to it first: kept with the deletion, so
    // that what is kept still tells it while it waits).
    static ChangeResult RemoveFaxRec(int recId, const FaxRecChange& before = FaxRecChange());
    // One more try of what is kept for the record (the new records it depends on first).
    static ChangeResult WriteKept(int recId);
    // Makes what is to be made of the record (what is kept for it, the server's latest change in
    // it) over the row as it stands, after the new records it depends on. Made, it ends; refused,
    // or the row unread, it is kept (kept: it is so already); a read that succeeds and finds no row
    // ends it unmade (the record is gone).
    static ChangeResult Make(int recId, const CKeptStore::Change& total, bool kept);

    static bool GetFaxRecByTradeID(Record_s& rec, const QString& tradeId);
};

// The full path of a stored file of the user: in the Receive folder of "Fax" (a fax) or
// "Record" (a recording) when it is there, else in the Send folder. Folder parts in the name are
// dropped, so the path stays inside the user's folders; an empty name stays empty.
QString GetFaxFilePath(const QString& fileName, bool isFax, const UserInfo_s& user);

// The user ids of every term ("U<id>") of an approval expression, appended in order. Steps are
// separated by U+2192, terms joined with '&' and '|' and grouped with parentheses; blanks are
// ignored.
void ParseFlowIds(const QString& expression, std::vector<unsigned int>& ids);
// The (user id, seal id) pair of every term "U<id>B<seal>" of a seal expression, appended in
// order; a term without a seal adds nothing.
void ParseFlowUserIds(const QString& expression, std::vector<std::pair<int, int>>& pairs);
