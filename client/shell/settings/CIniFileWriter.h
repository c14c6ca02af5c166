#pragma once
// Writes values of one INI file named when the object is made (the date seal's placement and
// font), through the same reader and writer as the client's settings.
#include "CINIRW.h"

#include <QString>

class CIniFileWriter {
public:
    explicit CIniFileWriter(const QString& fileName);

    // False when nothing was written (see CINIRW::WriteString).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // The number in signed decimal.
    bool WriteInteger(const QString& section, const QString& key, int value);

private:
    CINIRW m_ini;
};
