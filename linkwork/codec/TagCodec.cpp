#include "TagCodec.h"

#include "CodePage.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace TagCodec {

namespace {

// Numbers in text tags are written and read in the C locale whatever the user's locale, so a
// decimal comma never reaches the wire.
std::string FormatFixed(double value)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

// atof's reading: leading blanks, an optional sign, the longest number; 0 when there is none.
double ParseReal(const std::string& text)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0;
    if (std::from_chars(p, end, value, std::chars_format::general).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// A value beyond the float range becomes an infinity, as the hardware conversion gives it,
// instead of an undefined conversion.
float ToFloat(double value)
{
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

Context::Context()
    : m_codePage(CodePage::wireCodePage())
{
}

void Context::WriteField(CSafeMemFile& file, unsigned char id, const FieldIn& field) const
{
    switch (field.kind) {
    case FieldKind::Int:
        CTag(id, uint64_t(uint32_t(*field.i)), false).WriteTagToFile(&file);
        return;
    case FieldKind::IntSigned:
        CTag(id, uint64_t(int64_t(*field.i)), false).WriteTagToFile(&file);
        return;
    case FieldKind::Flag:
        CTag(id, uint64_t(*field.b ? 1 : 0), false).WriteTagToFile(&file);
        return;
    case FieldKind::Text: {
        // Characters the code page cannot hold travel as '?', as the other clients send them.
        std::string bytes;
        CodePage::toMultiByteReplacing(*field.s, m_codePage, bytes);
        CTag(id, bytes.c_str()).WriteTagToFile(&file);
        return;
    }
    case FieldKind::DecInt:
        CTag(id, std::to_string(*field.i).c_str()).WriteTagToFile(&file);
        return;
    case FieldKind::DecDouble:
        CTag(id, FormatFixed(*field.d).c_str()).WriteTagToFile(&file);
        return;
    case FieldKind::DecFloat:
        CTag(id, FormatFixed(double(*field.f)).c_str()).WriteTagToFile(&file);
        return;
    }
}

void Context::ReadField(const CTag& tag, const FieldOut& field) const
{
    switch (field.kind) {
    case FieldKind::Int:
    case FieldKind::IntSigned:
        if (tag.IsInt())
            *field.i = static_cast<int>(static_cast<uint32_t>(tag.GetInt()));
        return;
    case FieldKind::Flag:
        if (tag.IsInt())
            *field.b = tag.GetInt() != 0;
        return;
    case FieldKind::Text:
        if (tag.IsStr()) {
            const std::string& bytes = tag.GetStr();
            // A bad byte reads as U+FFFD; the rest of the text is kept.
            CodePage::toWideReplacing(bytes.data(), bytes.size(), m_codePage, *field.s);
        }
        return;
    case FieldKind::DecInt:
        if (tag.IsStr())
            *field.i = std::atoi(tag.GetStr().c_str());
        return;
    case FieldKind::DecDouble:
        if (tag.IsStr())
            *field.d = double(ToFloat(ParseReal(tag.GetStr())));
        return;
    case FieldKind::DecFloat:
        if (tag.IsStr())
            *field.f = ToFloat(ParseReal(tag.GetStr()));
        return;
    }
}

bool Fits(CSafeMemFile& file)
{
    const unsigned int start = file.GetPosition();
    const unsigned int end = file.GetLength();
    const auto left = [&] { return end - file.GetPosition(); };
    bool whole = left() >= 2;
    const unsigned int count = whole ? file.ReadUInt16() : 0;
    for (unsigned int n = 0; whole && n < count; ++n) {
        if (left() < 2) {
            whole = false;
            break;
        }
        file.ReadUInt8();
        const uint8_t kind = file.ReadUInt8();
        uint64_t size = 0;
        if (kind == CTag::KindInt) {
            size = 8;
        } else if (kind == CTag::KindText && left() >= 4) {
            size = uint64_t{file.ReadUInt32()};
        } else {
            whole = false;
            break;
        }
        if (size > left()) {
            whole = false;
            break;
        }
        file.Seek(static_cast<long>(size), 1);
    }
    file.Seek(static_cast<long>(start), 0);
    return whole;
}

} // namespace TagCodec
