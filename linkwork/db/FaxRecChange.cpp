/*
 * Holds a change of a fax record as a mask of columns with their new values, and SubType apart as
 * bits to set and bits to clear. Between derives a change from two rows and the setters build one
 * by hand; Then merges a later change into it, and ApplyTo lays the result over a row. The mask
 * counts positions in the list of CFaxRecTable, so a change has meaning only with the column order
 * it was made with.
 */
#include "FaxRecChange.h"

#include "CDBColumns.h"
#include "CFaxRecTable.h"

#include <cstring>

namespace {

using Column = CDBColumn<Record_s>;

bool SameValue(const Column& c, const Record_s& a, const Record_s& b)
{
    switch (c.kind) {
    case Column::Int:
        return a.*c.intMember == b.*c.intMember;
    case Column::Bool:
        return a.*c.boolMember == b.*c.boolMember;
    case Column::Float:
        // Bit for bit, as the row reader compares: -0.0 is a value of its own.
        return std::memcmp(&(a.*c.floatMember), &(b.*c.floatMember), sizeof(double)) == 0;
    case Column::Text:
    default:
        return a.*c.textMember == b.*c.textMember;
    }
}

void Copy(const Column& c, const Record_s& from, Record_s& to)
{
    switch (c.kind) {
    case Column::Int:
        to.*c.intMember = from.*c.intMember;
        break;
    case Column::Bool:
        to.*c.boolMember = from.*c.boolMember;
        break;
    case Column::Float:
        to.*c.floatMember = from.*c.floatMember;
        break;
    case Column::Text:
        to.*c.textMember = from.*c.textMember;
        break;
    }
}

// The columns a change may set: every one but the key and SubType, whose bits go one by one.
bool Changeable(const Column& c)
{
    // RecID says which row is meant and is no value to change. SubType taken as a whole would
    // overwrite bits that someone else changed meanwhile.
    return c.intMember != &Record_s::RecID && c.intMember != &Record_s::SubType;
}

const CDBColumns<Record_s>& Columns()
{
    // A column's position is the shift of its mask bit, and a shift by 64 or more is undefined, so
    // the list has to stay within the mask's width.
    static_assert(sizeof(uint64_t) * 8 >= 52, "one bit per column of the fax record");
    return CFaxRecTable::Columns();
}

} // namespace

FaxRecChange FaxRecChange::Between(const Record_s& before, const Record_s& after)
{
    FaxRecChange change;
    for (int i = 0; i < Columns().Count(); ++i)
        if (Changeable(Columns().At(i)) && !SameValue(Columns().At(i), before, after))
            change.Take(i, after);
    // From 6 to 3 this sets bit 1 and clears bit 4; bit 2, the same in both, is in neither mask
    // and stays as the row has it.
    change.m_setBits = after.SubType & ~before.SubType;
    change.m_clearBits = before.SubType & ~after.SubType;
    return change;
}

// Gives -1 for RecID and SubType too, so Set on either does nothing and Sets answers false.
int FaxRecChange::ColumnOf(int Record_s::*member)
{
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns().At(i).kind == Column::Int && Columns().At(i).intMember == member && Changeable(Columns().At(i)))
            return i;
    return -1;
}

int FaxRecChange::ColumnOf(QString Record_s::*member)
{
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns().At(i).kind == Column::Text && Columns().At(i).textMember == member)
            return i;
    return -1;
}

template <class T>
FaxRecChange& FaxRecChange::SetColumn(T Record_s::*member, const T& value)
{
    // The value travels in a temporary record because Take copies a column from a record, whatever
    // its type.
    const int column = ColumnOf(member);
    if (column >= 0) {
        Record_s from;
        from.*member = value;
        Take(column, from);
    }
    return *this;
}

template <class T>
bool FaxRecChange::SetsColumn(T Record_s::*member) const
{
    const int column = ColumnOf(member);
    return column >= 0 && (m_columns & (uint64_t(1) << column)) != 0;
}

FaxRecChange& FaxRecChange::Set(int Record_s::*member, int value)
{
    return SetColumn(member, value);
}

FaxRecChange& FaxRecChange::Set(QString Record_s::*member, const QString& value)
{
    return SetColumn(member, value);
}

FaxRecChange& FaxRecChange::SetSubTypeBits(int bits)
{
    // A bit is taken out of the other mask as it enters this one, so it is never in both and the
    // last call for it wins.
    m_setBits |= bits;
    m_clearBits &= ~bits;
    return *this;
}

FaxRecChange& FaxRecChange::ClearSubTypeBits(int bits)
{
    m_clearBits |= bits;
    m_setBits &= ~bits;
    return *this;
}

bool FaxRecChange::Sets(int Record_s::*member) const
{
    return SetsColumn(member);
}

bool FaxRecChange::Sets(QString Record_s::*member) const
{
    return SetsColumn(member);
}

void FaxRecChange::Take(int column, const Record_s& from)
{
    m_columns |= uint64_t(1) << column;
    Copy(Columns().At(column), from, m_values);
}

void FaxRecChange::ApplyTo(Record_s& record) const
{
    for (int i = 0; i < Columns().Count(); ++i)
        if (m_columns & (uint64_t(1) << i))
            Copy(Columns().At(i), m_values, record);
    // Bits in neither mask keep the row's value.
    record.SubType = (record.SubType | m_setBits) & ~m_clearBits;
}

void FaxRecChange::Then(const FaxRecChange& later)
{
    // A column set by both takes the later value; one set only by this change keeps its own.
    for (int i = 0; i < Columns().Count(); ++i)
        if (later.m_columns & (uint64_t(1) << i))
            Take(i, later.m_values);
    // If this change sets bit 1 and the later one clears it, m_setBits loses it here and
    // m_clearBits gains it on the next line, so the masks stay apart.
    m_setBits = (m_setBits & ~later.m_clearBits) | later.m_setBits;
    m_clearBits = (m_clearBits & ~later.m_setBits) | later.m_clearBits;
}
