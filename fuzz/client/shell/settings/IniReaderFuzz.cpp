// Arbitrary bytes as an INI file of either dialect of IniText; the input's last byte picks it
// (odd: Settings).
//
// Profile (Preferences.ini, CallCfg.ini): read by the client's INI reader for a section and a key
// the input names next (FuzzedDataProvider strings), as text, as a number in each radix and as a
// decimal fraction. A value found stands on one line of the file; a value not found is the
// default; the number read is the one the C library's strtoul on a 32-bit unsigned long reads from
// the value's first 64 characters; a value written for that section and key is found again as
// written, and the same key of another section keeps its value.
//
// Settings (Registry.ini, the printer's settings): every key QSettings finds in the file is read
// by CheckedSettings as QSettings reads it, "@Variant(...)" values through their stream included,
// and under the same groups; each value read is written back alone in the bytes QSettings writes.
//
// Any read outside a buffer, any leak, crash or difference is a finding.
#include "CheckedSettings.h"
#include "CIniFileReader.h"
#include "CINIRW.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzProcess.h"
#include "IniText.h"

#include <QDataStream>
#include <QFile>
#include <QSettings>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString g_strFolder;
QString g_strFile;
int g_nFiles = 0;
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

void WriteFile(const QString& path, const QByteArray& content)
{
    WriteFuzzFile(path, content);
}

QByteArray Streamed(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// Equal values, or values whose streams are equal (a NaN is not equal to itself).
bool Same(const QVariant& a, const QVariant& b)
{
    return a == b || Streamed(a) == Streamed(b);
}

// QSettings keeps what it read of a file by its name: each file gets a name of its own.
QString FreshFile()
{
    return g_strFolder + QStringLiteral("/settings-%1.ini").arg(++g_nFiles);
}

void FuzzSettings(const QByteArray& content)
{
    const QString path = FreshFile();
    WriteFile(path, content);
    {
        const QSettings settings(path, QSettings::IniFormat);
        const CheckedSettings checked(path);
        // QSettings lists a line "=x" as the key "" but gives no value for an empty key.
        for (const QString& key : settings.allKeys())
            check(key.isEmpty() || Same(checked.value(key), settings.value(key)));
        check(checked.childGroups(QString()) == settings.childGroups());
    }
    QFile::remove(path);

    const QMap<QString, QByteArray> texts = IniText::ParseFile(content);
    int written = 0;
    for (const QByteArray& text : texts) {
        if (++written > 8)
            break;
        const QVariant value = IniText::ParseValue(text);
        const QString again = FreshFile();
        {
            QSettings settings(again, QSettings::IniFormat);
            settings.setValue(QStringLiteral("k"), value);
        }
        QFile file(again);
        check(file.open(QIODevice::ReadOnly));
        check(file.readAll() == IniText::FormatFile({{QStringLiteral("k"), IniText::EscapeValue(value)}}));
        file.remove();
    }
}

void FuzzProfile(FuzzedDataProvider& input)
{
    const QString section = QString::fromUtf8(input.ConsumeRandomLengthString(64));
    const QString key = QString::fromUtf8(input.ConsumeRandomLengthString(64));
    const std::string content = input.ConsumeRemainingBytesAsString();
    WriteFile(g_strFile, QByteArray(content.data(), qsizetype(content.size())));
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

    const QString written = QStringLiteral("written");
    if (!IniText::FitsProfile({section, key, written}))
        return;
    const QByteArray before(content.data(), qsizetype(content.size()));
    const QByteArray after = IniText::PutProfileValues(before, {{section, key, written}});
    check(IniText::FindProfileValue(after, section, key) == written);
    // Another key of the file: the one the input names once more, in another section.
    const QString other = section.trimmed() + QStringLiteral("x");
    check(IniText::FindProfileValue(after, other, key) == IniText::FindProfileValue(before, other, key));
}

} // namespace

// QDataStream reserves room for as many items as a list's count names before it reads one: a
// damaged "@Variant(...)" asks for gigabytes, which the system refuses and the stream survives
// (IniTextTest.ADamagedListCountReadsAsAnEmptyList). Here such a request is refused too, instead of
// being taken for a finding.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_strFolder = StartFuzzProcess(argc, argv);
    g_strFile = g_strFolder + QStringLiteral("/Preferences.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        const std::string content = input.ConsumeRemainingBytesAsString();
        FuzzSettings(QByteArray(content.data(), qsizetype(content.size())));
    } else {
        FuzzProfile(input);
    }
    return 0;
}
