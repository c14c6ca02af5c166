#pragma once

// The machinery shared by the record codecs: each codec is a table of (tag id, field, kind) in
// writing order, and one reader and one writer walk any table, so the wire form of a record is
// visible in one place (docs/protocol.md, "Tag records").

#include "CSafeMemFile.h"
#include "CTag.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace TagCodec {

enum class FieldKind : uint8_t
{
    Int,       // integer tag, the 32 bits zero-extended
    IntSigned, // integer tag, the 32 bits sign-extended
    Flag,      // integer tag 0 or 1
    Text,      // text tag in the wire code page
    DecInt,    // text tag "%d"
    DecDouble, // text tag "%f" of a double, read back at single precision
    DecFloat,  // text tag "%f" of a float
};

template <typename R>
struct Field
{
    unsigned char id;
    FieldKind kind;
    int R::*i;
    bool R::*b;
    QString R::*s;
    double R::*d;
    float R::*f;
};

template <typename R> constexpr Field<R> I(unsigned char id, int R::*m) { return {id, FieldKind::Int, m, nullptr, nullptr, nullptr, nullptr}; }
template <typename R> constexpr Field<R> IS(unsigned char id, int R::*m) { return {id, FieldKind::IntSigned, m, nullptr, nullptr, nullptr, nullptr}; }
template <typename R> constexpr Field<R> F(unsigned char id, bool R::*m) { return {id, FieldKind::Flag, nullptr, m, nullptr, nullptr, nullptr}; }
template <typename R> constexpr Field<R> T(unsigned char id, QString R::*m) { return {id, FieldKind::Text, nullptr, nullptr, m, nullptr, nullptr}; }
template <typename R> constexpr Field<R> D(unsigned char id, int R::*m) { return {id, FieldKind::DecInt, m, nullptr, nullptr, nullptr, nullptr}; }
template <typename R> constexpr Field<R> D(unsigned char id, double R::*m) { return {id, FieldKind::DecDouble, nullptr, nullptr, nullptr, m, nullptr}; }
template <typename R> constexpr Field<R> D(unsigned char id, float R::*m) { return {id, FieldKind::DecFloat, nullptr, nullptr, nullptr, nullptr, m}; }

// One field of one record, without the record's type, so that the conversions exist once.
template <typename Int, typename Bool, typename Text, typename Double, typename Float>
struct FieldRefT
{
    FieldKind kind;
    Int* i;
    Bool* b;
    Text* s;
    Double* d;
    Float* f;
};
using FieldIn = FieldRefT<const int, const bool, const QString, const double, const float>;
using FieldOut = FieldRefT<int, bool, QString, double, float>;

template <typename Ref, typename R, typename Rec>
Ref MakeRef(const Field<R>& field, Rec& record)
{
    return {field.kind,
            field.i ? &(record.*field.i) : nullptr,
            field.b ? &(record.*field.b) : nullptr,
            field.s ? &(record.*field.s) : nullptr,
            field.d ? &(record.*field.d) : nullptr,
            field.f ? &(record.*field.f) : nullptr};
}

// The conversions of one codec call; the code page is looked up once per record.
class Context
{
public:
    Context();
    void WriteField(CSafeMemFile& file, unsigned char id, const FieldIn& field) const;
    // Stores the tag's value when its kind is the one the field travels in; a tag of the other
    // kind is ignored and the field keeps its value.
    void ReadField(const CTag& tag, const FieldOut& field) const;

private:
    unsigned int m_codePage;
};

template <typename R, std::size_t N>
void Write(CSafeMemFile& file, const R& record, const Field<R> (&table)[N])
{
    static_assert(N <= 0xFFFF, "a tag record counts its tags in 16 bits");
    const Context context;
    file.WriteUInt16(static_cast<unsigned short>(N));
    for (const Field<R>& field : table)
        context.WriteField(file, field.id, MakeRef<FieldIn>(field, record));
}

// Whether one whole tag record lies between the file's position and its end: its count, and that
// many tags of a known kind, none running past the end. The position is left where it was. A
// reader given a record that does not fit would fill the missing fields with zeros and empty
// texts, so a receiver checks first when a cut record must not pass for a whole one.
bool Fits(CSafeMemFile& file);

// Unknown ids are skipped; absent fields keep what the caller put into the record.
template <typename R, std::size_t N>
void Read(CSafeMemFile& file, R& record, const Field<R> (&table)[N])
{
    const Context context;
    const unsigned int count = file.ReadUInt16();
    for (unsigned int n = 0; n < count; ++n) {
        // Past the end every tag reads as id 0, which sets nothing: a count that promises more
        // tags than the body holds costs no further work.
        if (file.GetPosition() >= file.GetLength())
            break;
        const CTag tag(&file);
        for (const Field<R>& field : table) {
            if (field.id == tag.GetTagID()) {
                context.ReadField(tag, MakeRef<FieldOut>(field, record));
                break;
            }
        }
    }
}

} // namespace TagCodec
