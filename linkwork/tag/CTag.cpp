#include "CTag.h"

CTag::CTag(unsigned char id, const char* text)
    : m_id(id)
    , m_kind(KindText)
    , m_text(text != nullptr ? text : "")
{
}

CTag::CTag(unsigned char id, uint64_t value, bool /*flag*/)
    : m_id(id)
    , m_kind(KindInt)
    , m_value(value)
{
}

CTag::CTag(CFileDataIO* file)
{
    const unsigned char id = file->ReadUInt8();
    const uint8_t kind = file->ReadUInt8();
    if (kind == KindInt) {
        m_value = file->ReadUInt64();
    } else if (kind == KindText) {
        // ReadString never takes more than what is left, whatever count the peer claims.
        const uint32_t count = file->ReadUInt32();
        m_text = file->ReadString(count);
    } else {
        file->Seek(0, 2);
        return;
    }
    m_id = id;
    m_kind = static_cast<Kind>(kind);
}

bool CTag::WriteTagToFile(CFileDataIO* file) const
{
    if (m_kind == KindNone)
        return false;
    // A memory file that cannot grow throws; that reaches the builder of the body, which then
    // has no complete packet to send.
    file->WriteUInt8(m_id);
    file->WriteUInt8(m_kind);
    if (m_kind == KindInt) {
        file->WriteUInt64(m_value);
    } else {
        const auto count = static_cast<uint32_t>(m_text.size());
        file->WriteUInt32(count);
        file->Write(m_text.data(), count);
    }
    return true;
}
