#pragma once
// One text in its two forms: UTF-16, as the programs keep all text, and multibyte in the wire
// code page (CodePage::wireCodePage), as the wire, the stored-file cipher and the password
// digest need it. Both buffers are zero-terminated and stay valid until the next SetBuf or the
// object's end.
#include <QString>
#include <vector>

class CWcsMbsConvert {
public:
    CWcsMbsConvert() = default;
    explicit CWcsMbsConvert(const char* text) { SetBuf(text); }
    explicit CWcsMbsConvert(const char16_t* text) { SetBuf(text); }
    explicit CWcsMbsConvert(const QString& text) { SetBuf(text); }
    CWcsMbsConvert(const CWcsMbsConvert&) = delete;
    CWcsMbsConvert& operator=(const CWcsMbsConvert&) = delete;

    // A null text leaves both buffers null. Otherwise the given form is copied and the other is
    // converted as the other clients do: a character the code page cannot hold becomes '?' and a
    // bad byte U+FFFD, the rest of the text is kept, and IsConverted turns false. Callers whose
    // text must be exact (a password behind a digest, a log-on id, a file name, a pass phrase)
    // refuse a text that did not convert exactly.
    void SetBuf(const char16_t* text);
    void SetBuf(const char* text);
    void SetBuf(const QString& text);

    const char16_t* GetWBuf() const { return m_wide.empty() ? nullptr : m_wide.data(); }
    const char* GetMBuf() const { return m_multi.empty() ? nullptr : m_multi.data(); }
    // False when the last SetBuf had to replace a character or byte.
    bool IsConverted() const { return m_converted; }

private:
    void SetWide(const char16_t* text, size_t length);

    std::vector<char16_t> m_wide;
    std::vector<char> m_multi;
    bool m_converted = true;
};
