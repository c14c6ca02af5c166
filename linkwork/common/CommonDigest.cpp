/*
 * Turns texts into MD5 digests in hexadecimal, reports on the cipher module behind them, and packs
 * two hexadecimal digits into a byte. MD5String converts the text, hashes its bytes and passes the
 * digest to DigestToHex.
 */
#include "CommonDigest.h"

#include "CCryptoModule.h"
#include "CWcsMbsConvert.h"

#include <cstring>

QString DigestToHex(const unsigned char digest[16])
{
    static const char digits[] = "0123456789abcdef";
    QString hex;
    hex.reserve(32);
    for (int i = 0; i < 16; i++) {
        // The high four bits go first: byte 0xA3 gives 'a', then '3'.
        hex.append(QLatin1Char(digits[digest[i] >> 4]));
        hex.append(QLatin1Char(digits[digest[i] & 0x0F]));
    }
    return hex;
}

QString MD5String(const QString& text, bool& ok)
{
    const CWcsMbsConvert convert(text);
    ok = convert.IsConverted();
    // An inexact conversion holds replacement characters, so different texts could share one
    // digest; stop before hashing.
    if (!ok)
        return QString();
    const char* bytes = convert.GetMBuf();
    unsigned char digest[CCryptoModule::kMd5Size];
    ok = CCryptoModule::Md5(bytes, std::strlen(bytes), digest);
    return ok ? DigestToHex(digest) : QString();
}

QString MD5String(const QString& text)
{
    bool ok = false;
    return MD5String(text, ok);
}

bool CipherModuleLoaded()
{
    return CCryptoModule::ErrorString().isEmpty();
}

QString CipherModuleFile()
{
    return QString::fromLatin1(CCryptoModule::kModuleFile);
}

QString CipherModuleMissingFunction()
{
    return CCryptoModule::MissingFunction();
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
    // The low digit is the first argument: low '3' and high 'A' give 10 * 16 + 3 = 163.
    return static_cast<unsigned char>((digitValue(high) << 4) | digitValue(low));
}
