#pragma once
// Reads values of one INI file named when the object is made (the date seal's placement and
// font), through the same reader and writer as the client's settings.
#include "CINIRW.h"

#include <QString>

class CIniFileReader {
public:
    // The longest text ReadString gives: the callers keep it in a buffer of 255 characters.
    static constexpr int kMaxText = 254;

    explicit CIniFileReader(const QString& fileName);

    // The value cut to kMaxText characters, or def (cut the same way) when the file, the section
    // or the key is absent.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value read as a decimal number (see CINIRW::GetInt), or def when absent or empty.
    int ReadInteger(const QString& section, const QString& key, int def) const;

private:
    CINIRW m_ini;
};
