#include "CommonDigest.h"

#include "CWcsMbsConvert.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <cstring>

QString DigestToHex(const unsigned char digest[16])
{
    static const char digits[] = "0123456789abcdef";
    QString hex;
    hex.reserve(32);
    for (int i = 0; i < 16; i++) {
        hex.append(QLatin1Char(digits[digest[i] >> 4]));
        hex.append(QLatin1Char(digits[digest[i] & 0x0F]));
    }
    return hex;
}

QString MD5String(const QString& text, bool& ok)
{
    const CWcsMbsConvert convert(text);
    ok = convert.IsConverted();
    if (!ok)
        return QString();
    const char* bytes = convert.GetMBuf();
    unsigned char digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    CryptoPP::Weak::MD5 md5;
    md5.CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(bytes), std::strlen(bytes));
    return DigestToHex(digest);
}

QString MD5String(const QString& text)
{
    bool ok = false;
    return MD5String(text, ok);
}

namespace {

unsigned char digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'1' && u <= u'9')
        return static_cast<unsigned char>(u - u'0');
    if (u >= u'A' && u <= u'F')
        return static_cast<unsigned char>(u - u'A' + 10);
    return 0;
}

} // namespace

unsigned char HexDigitValue(QChar low, QChar high)
{
    return static_cast<unsigned char>((digitValue(high) << 4) | digitValue(low));
}
