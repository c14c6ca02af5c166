// Arbitrary bytes as an INI file, read by the client's INI reader for a section and a key the
// input names first (FuzzedDataProvider strings), as text, as a number in each radix and as a
// decimal fraction. A value found stands on one line of the file; a value not found is the
// default; the number read is the one the C library's strtoul on a 32-bit unsigned long reads from
// the value's first 64 characters. Any read outside a buffer, any leak, crash or difference is a
// finding.
#include "CIniFileReader.h"
#include "CINIRW.h"
#include "FuzzCheck.h"
#include "FuzzProcess.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString g_strFile;
const QString kAbsent = QStringLiteral("\n(absent)");

// strtoul on a 32-bit unsigned long, for texts of ASCII characters only.
int StrtoulOf32Bits(const std::string& text, int radix)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // A second sign or a blank after the sign is no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-' || std::isspace(static_cast<unsigned char>(text[i]))))
        return 0;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str() + i, nullptr, radix);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return int(0xFFFFFFFFu);
    return int(negative ? 0u - quint32(value) : quint32(value));
}

bool IsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() == 0 || c.unicode() > 127)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_strFile = StartFuzzProcess(argc, argv) + QStringLiteral("/Preferences.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromUtf8(input.ConsumeRandomLengthString(64));
    const QString key = QString::fromUtf8(input.ConsumeRandomLengthString(64));
    const std::string content = input.ConsumeRemainingBytesAsString();
    {
        QFile file(g_strFile);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content.data(), qint64(content.size())) == qint64(content.size()));
    }
    CINIRW ini;
    ini.SetPathName(g_strFile);
    const QString value = ini.GetString(section, key, kAbsent);
    if (value != kAbsent) {
        check(!section.trimmed().isEmpty() && !key.trimmed().isEmpty());
        check(!value.contains(QLatin1Char('\n')));
        check(QString::fromUtf8(content).contains(value));
    }
    const QString text = ini.GetString(section, key);
    check(text == (value == kAbsent ? QString() : value));
    for (int radix : {2, 8, 10, 16}) {
        const int number = ini.GetInt(section, key, -7, radix);
        if (text.isEmpty()) {
            check(number == -7);
            continue;
        }
        check(number == CINIRW::ParseInt(text, radix));
        const QString head = text.left(64);
        if (IsAscii(head))
            check(number == StrtoulOf32Bits(head.toStdString(), radix));
    }
    const double fraction = ini.GetDouble(section, key, -7.5);
    check(!text.isEmpty() || fraction == -7.5);
    const CIniFileReader reader(g_strFile);
    check(reader.ReadString(section, key, QString()).size() <= CIniFileReader::kMaxText);
    return 0;
}
