#pragma once
// Values of an INI file in the profile dialect of IniText: "[section]" lines, then "key=value"
// lines, matched without regard to letter case, values written as they stand. The file is read
// afresh by every call; a write replaces it whole through a temporary file renamed over it once
// the disk took every byte, so a failed write leaves the old file as it was.
#include "IniText.h"

#include <QString>

#include <vector>

class CINIRW {
public:
    CINIRW() = default;
    virtual ~CINIRW() = default;

    void SetPathName(const QString& path) { m_pathName = path; }
    const QString& PathName() const { return m_pathName; }

    // The value, or def when the file, the section or the key is absent or section or key is empty.
    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    // False (nothing written) for an empty section or key, for a section, key or value that
    // cannot stand on one line of the file, and when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);

    using Value = IniText::Entry;
    // Every value in one rewrite of the file, so that the file holds all of them or, when the
    // write fails, its old content whole. Values that cannot stand in the file (as WriteString
    // refuses them) are left out and make the result false; reason, when given, says why the file
    // could not be written.
    bool WriteStrings(const std::vector<Value>& values, QString* reason = nullptr);

    // The value read as an unsigned 32-bit number in radix (2, 8 and 16; any other radix is 10)
    // from at most its first 64 characters, so "-1" reads as -1 and "0x10" in radix 10 as 0; def
    // when the value is absent or empty.
    int GetInt(const QString& section, const QString& key, int def, int radix = 10) const;
    // Radix 2: binary digits without leading zeros; 8: octal; 16: upper-case hexadecimal; any
    // other radix: signed decimal.
    bool WriteInt(const QString& section, const QString& key, int value, int radix = 10);

    // The value read as a decimal floating-point number from at most its first 64 characters, as
    // far as it reads as one ("2.5e3x" is 2500, "abc" 0), with a point whatever the locale; def
    // when the value is absent or empty.
    double GetDouble(const QString& section, const QString& key, double def) const;

    // The text GetInt reads and WriteInt writes (exposed for their tests).
    static int ParseInt(const QString& text, int radix);
    static QString FormatInt(int value, int radix);
    static double ParseDouble(const QString& text);

private:
    QString m_pathName;
};
