#include "TiffHandle.h"

#include <QFile>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Fax pages and scanned documents decode in far less; a damaged header asking for more is refused.
constexpr tmsize_t kMaxSingleAlloc = 256 * 1024 * 1024;

tmsize_t MemRead(thandle_t h, void* pBuf, tmsize_t nSize)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    const uint8_t* pData = s->pRead ? s->pRead : reinterpret_cast<const uint8_t*>(s->pWrite->constData());
    if (nSize < 0 || s->nPos >= s->nSize)
        return 0;
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(nSize), s->nSize - s->nPos);
    std::memcpy(pBuf, pData + s->nPos, n);
    s->nPos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t h, void* pBuf, tmsize_t nSize)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    if (!s->pWrite || nSize < 0)
        return -1;
    uint64_t nEnd = s->nPos + static_cast<uint64_t>(nSize);
    if (nEnd > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return -1;
    if (nEnd > static_cast<uint64_t>(s->pWrite->size()))
        s->pWrite->resize(static_cast<int>(nEnd));
    std::memcpy(s->pWrite->data() + s->nPos, pBuf, static_cast<size_t>(nSize));
    s->nPos = nEnd;
    s->nSize = std::max(s->nSize, nEnd);
    return nSize;
}

toff_t MemSeek(thandle_t h, toff_t nOffset, int nWhence)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    uint64_t nBase = nWhence == SEEK_CUR ? s->nPos : nWhence == SEEK_END ? s->nSize : 0;
    uint64_t nPos = nBase + nOffset;
    // Reading may seek anywhere (reads past the end return nothing); writing fills gaps with zeros.
    if (s->pWrite && nPos > s->nSize) {
        if (nPos > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<toff_t>(-1);
        s->pWrite->resize(static_cast<int>(nPos));
        s->nSize = nPos;
    }
    s->nPos = nPos;
    return s->nPos;
}

int MemClose(thandle_t)
{
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<TiffHandle::MemoryStream*>(h)->nSize;
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t)
{
}

} // namespace

TiffHandle::~TiffHandle()
{
    Close();
}

int TiffHandle::OnError(TIFF*, void* pUser, const char* pszModule, const char* pszFormat, va_list args)
{
    char szText[512];
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    auto* pSelf = static_cast<TiffHandle*>(pUser);
    pSelf->m_strError = QString::fromUtf8(pszModule ? pszModule : "TIFF") + QStringLiteral(": ") + QString::fromUtf8(szText);
    return 1;
}

int TiffHandle::OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

bool TiffHandle::Open(const char* pszName, const char* pszMode, bool bMemory)
{
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions, &TiffHandle::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions, &TiffHandle::OnWarning, this);
    m_pTiff = bMemory ? TIFFClientOpenExt(pszName, pszMode, &m_stream, MemRead, MemWrite, MemSeek, MemClose,
                                          MemSize, NoMap, NoUnmap, pOptions)
                      : TIFFOpenExt(pszName, pszMode, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (!m_pTiff && m_strError.isEmpty())
        m_strError = QStringLiteral("not a TIFF file");
    return m_pTiff != nullptr;
}

bool TiffHandle::OpenFile(const QString& path)
{
    Close();
    return Open(QFile::encodeName(path).constData(), "r", false);
}

bool TiffHandle::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    m_stream = MemoryStream{data, nullptr, size, 0};
    return Open("memory", "rm", true);
}

bool TiffHandle::CreateInMemory(QByteArray& out)
{
    Close();
    out.clear();
    m_stream = MemoryStream{nullptr, &out, 0, 0};
    return Open("memory", "wm", true);
}

void TiffHandle::Close()
{
    if (m_pTiff)
        TIFFClose(m_pTiff);
    m_pTiff = nullptr;
}

int32_t TiffHandle::ReadResolution(ttag_t tag, int32_t nDefault) const
{
    float fValue = 0;
    if (!m_pTiff || !TIFFGetField(m_pTiff, tag, &fValue))
        return nDefault;
    uint16_t nUnit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit);
    double dValue = fValue;
    if (nUnit == RESUNIT_CENTIMETER)
        dValue = dValue * 2.54 + 0.5;
    // A damaged tag may hold anything; only a value an int can carry is used.
    if (!std::isfinite(dValue) || dValue < 1 || dValue > 1000000)
        return nDefault;
    return static_cast<int32_t>(dValue);
}
