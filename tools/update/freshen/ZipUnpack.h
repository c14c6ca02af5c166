#pragma once
// Unpacking the update archive (the zip format, read through minizip). Every name in an archive
// comes from outside: an entry is written only when its name, cleaned, stays below the root
// folder the archive was opened with (IsSafeEntryName), and never as a symbolic link.
#include <QDateTime>
#include <QString>

#include <cstdint>

// Results of the unpacking functions.
enum ZipResult : unsigned int {
    kZipOk = 0,
    kZipNameRefused = 0x100,     // an unsafe name or a symbolic link: nothing written
    kZipCannotCreate = 0x200,    // the output file or a folder cannot be created
    kZipReadWrite = 0x400,       // reading the entry or writing the file failed
    kZipBadHeader = 0x700,       // the entry's header cannot be read
    kZipBadExtra = 0x800,        // the entry's extra field cannot be read
    kZipBadArgument = 0x10000,   // no handle, or an index below -1 or not below the entry count
    kZipNotOpen = 0x80000,       // the handle has no archive open
    kZipAlreadyOpen = 0x1000000, // an archive is already open on this handle
};

// Attributes of an entry, in the Windows attribute bits the archive format carries.
enum ZipAttribute : unsigned int {
    kZipAttrReadOnly = 0x01,
    kZipAttrHidden = 0x02,
    kZipAttrSystem = 0x04,
    kZipAttrFolder = 0x10,
    kZipAttrArchive = 0x20,
    kZipAttrNormal = 0x80,
};

struct ZipEntryInfo {
    int index = -1;                  // for the entry -1: the number of entries
    QString name;                    // the stored name; empty when it is no text of its code page
    bool nameHasNul = false;         // the stored name has a NUL byte inside
    unsigned int attributes = 0;     // ZipAttribute bits
    uint32_t externalAttributes = 0; // as stored: DOS bits low, a Unix mode high
    bool symbolicLink = false;       // the Unix mode says symbolic link
    bool executable = false;         // the Unix mode gives its owner execution
    QDateTime lastAccess;
    QDateTime creation;
    QDateTime lastWrite;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

struct ZipArchive;
using ZipHandle = ZipArchive*;

// Whether a stored name may be written below the root: not empty, no NUL or control character,
// neither absolute ('/' or '\' first) nor with a drive (':' second), and no ".." component with
// either separator.
bool IsSafeEntryName(const QString& name);

// Opens the archive; created files and folders go below root. Null when it cannot be opened.
ZipHandle OpenZipArchive(const QString& archivePath, const QString& root);
// Fills info for the entry of that index (from 0); index -1 gives the count in info.index.
unsigned int GetZipEntry(ZipHandle handle, int index, ZipEntryInfo& info);
// Writes the entry of that index to name (relative to the root), or creates the folder of a
// folder entry, with the folders above it.
unsigned int UnzipEntry(ZipHandle handle, int index, const QString& name);
unsigned int CloseZipArchive(ZipHandle handle);
