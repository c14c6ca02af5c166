#pragma once
// Zip archives for tests, written through minizip's writer: names (also with a NUL byte inside),
// attributes, the host system of the "made by" version, times and extra fields as given.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct TestZipEntry {
    QByteArray name;
    QByteArray data{};
    uint32_t externalAttributes = 0;
    int hostSystem = 0;    // 0 MS-DOS, 3 Unix
    bool utf8Name = false; // flag bit 11
    uint32_t dosDate = 0;  // date in the high half, time in the low half
    QByteArray extra{};    // the central header's extra field
};

bool WriteTestZip(const QString& path, const std::vector<TestZipEntry>& entries);
