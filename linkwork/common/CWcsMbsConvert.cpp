#include "CWcsMbsConvert.h"

#include "CodePage.h"

#include <cstring>
#include <string>

void CWcsMbsConvert::SetWide(const char16_t* text, size_t n)
{
    m_wide.assign(text, text + n);
    m_wide.push_back(0);
    // Room for two bytes per character: every wire code page fits, even with each character
    // replaced by '?'; a conversion that does not fit counts as failed rather than being cut.
    m_multi.assign(2 * n + 2, 0);
    std::string mb;
    m_converted = CodePage::toMultiByteReplacing(QString::fromUtf16(text, qsizetype(n)),
                                                 CodePage::wireCodePage(), mb);
    if (mb.size() <= 2 * n + 1)
        std::memcpy(m_multi.data(), mb.data(), mb.size());
    else
        m_converted = false;
}

void CWcsMbsConvert::SetBuf(const char16_t* text)
{
    m_wide.clear();
    m_multi.clear();
    m_converted = true;
    if (!text)
        return;
    size_t n = 0;
    while (text[n])
        n++;
    SetWide(text, n);
}

void CWcsMbsConvert::SetBuf(const QString& text)
{
    m_wide.clear();
    m_multi.clear();
    m_converted = true;
    SetWide(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

void CWcsMbsConvert::SetBuf(const char* text)
{
    m_wide.clear();
    m_multi.clear();
    m_converted = true;
    if (!text)
        return;
    const size_t m = std::strlen(text) + 1;
    m_multi.assign(text, text + m);
    m_wide.assign(m, 0);
    QString wide;
    // Every byte of a wire code page gives at most one UTF-16 unit, even a bad byte (U+FFFD).
    m_converted = CodePage::toWideReplacing(text, m - 1, CodePage::wireCodePage(), wide)
        && size_t(wide.size()) < m;
    if (size_t(wide.size()) < m)
        std::memcpy(m_wide.data(), wide.utf16(), size_t(wide.size()) * sizeof(char16_t));
}
