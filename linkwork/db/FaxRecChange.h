#pragma once
// A change of a fax record, made by what the server did (a fax given its server id, moved, ended,
// its upload taken) or by the user (a read mark, a move, a new subject): the columns it sets, and
// the bits of SubType it sets and clears, never the rest of the row. It is applied over whatever
// the row holds when it is written, so that no change undoes another of other columns made
// meanwhile (a kept change the user's new subject, or a user's dialog a cancel the server stored
// while it was open).
#include "Records.h"

#include <cstdint>

class FaxRecChange
{
public:
    FaxRecChange() = default;

    // What after changes of before: each column whose value differs, SubType bit by bit. RecID is
    // never part of a change.
    static FaxRecChange Between(const Record_s& before, const Record_s& after);

    // One column, for a change made without the row at hand.
    FaxRecChange& Set(int Record_s::*member, int value);
    FaxRecChange& Set(QString Record_s::*member, const QString& value);
    FaxRecChange& SetSubTypeBits(int bits);
    FaxRecChange& ClearSubTypeBits(int bits);

    bool IsEmpty() const { return m_columns == 0 && m_setBits == 0 && m_clearBits == 0; }
    // Whether the change sets that column.
    bool Sets(int Record_s::*member) const;
    bool Sets(QString Record_s::*member) const;
    // The values of the columns the change sets (the others are defaults).
    const Record_s& Values() const { return m_values; }
    int SetBits() const { return m_setBits; }
    int ClearedBits() const { return m_clearBits; }

    void ApplyTo(Record_s& record) const;
    // This change, then a later one: the later one's columns and bits win.
    void Then(const FaxRecChange& later);

private:
    static int ColumnOf(int Record_s::*member);
    static int ColumnOf(QString Record_s::*member);
    // Set and Sets of either kind of column.
    template <class T>
    FaxRecChange& SetColumn(T Record_s::*member, const T& value);
    template <class T>
    bool SetsColumn(T Record_s::*member) const;
    void Take(int column, const Record_s& from);

    uint64_t m_columns = 0;   // bit i: column i of the table's column list
    int m_setBits = 0;
    int m_clearBits = 0;
    Record_s m_values;
};
