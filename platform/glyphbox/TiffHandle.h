#pragma once

#include <QByteArray>
#include <QString>
#include <QSysInfo>

#include <tiffio.h>

// One open libtiff handle. libtiff prints its complaints to stderr by default and a damaged file may
// ask it for any amount of memory; every handle of the program goes through here so that errors are
// kept as text for the caller and single allocations stay bounded.
class TiffHandle
{
public:
    TiffHandle() = default;
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    // Whether libtiff can be had (opening it if need be): false means no page file opens, for that
    // reason and not for the file's content.
    static bool LibraryUsable();
    // Reads the file at path (mode "r").
    bool OpenFile(const QString& path);
    // Reads a TIFF held in memory; the bytes must outlive the handle.
    bool OpenMemory(const uint8_t* data, size_t size);
    // Writes a new TIFF into out, which grows as pages are written; out must outlive the handle.
    // Its numbers are kept in the byte order given (the machine's by default).
    bool CreateInMemory(QByteArray& out, bool bBigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian);
    // Flushes what is written and releases the handle.
    void Close();

    TIFF* Get() const { return m_pTiff; }
    const QString& GetLastError() const { return m_strError; }

    // The number of pages whose directories can be found, and in nCut the first page (from 0) the
    // file does not hold whole, -1 when it holds every page whole: a page whose directory cannot be
    // read, or whose directory, any value it names outside itself (resolutions, the strip tables)
    // or its stored data run past the end of the file; or the page after the last one found when
    // the last directory points past the end or its link to the next one is not in the file (a
    // file cut short in writing or copying). The handle then stands on no page in particular.
    int32_t CountPages(int32_t& nCut);
    // Whether the page the handle stands on lies whole in the file: its directory, every value
    // the directory names outside itself and its stored data (the link to the next page aside).
    bool PageInFile() const;

    // Dots per inch from XResolution or YResolution, converted from centimetres when the unit says
    // so and cut to an integer; nDefault when the tag is absent or holds no usable value.
    int32_t ReadResolution(ttag_t tag, int32_t nDefault) const;

    // Whether the current page of this (read) handle can be copied as it is stored into the file
    // to writes: in strips of one plane, its photometric interpretation given, compressed (or not)
    // by a scheme whose data needs nothing kept outside the page's strips, and its bytes meaning
    // the same there: samples wider than a byte are stored in their file's byte order, so they are
    // copied only between files of one byte order.
    bool CanCopyPageTo(const TiffHandle& to) const;
    // Writes the current page of from, its tags and its compressed strips as they are (never
    // decoded), as the next page of this (write) handle, numbered nPage of nPages. False when the
    // page cannot be copied so or cannot be read or written; a strip whose declared bytes run past
    // the end of the file is refused before anything is allocated for it, GetLastError telling.
    bool CopyPageFrom(const TiffHandle& from, uint16_t nPage, uint16_t nPages);

    struct MemoryStream
    {
        const uint8_t* pRead = nullptr;
        QByteArray* pWrite = nullptr;
        uint64_t nSize = 0;
        uint64_t nPos = 0;
    };

private:
    bool Open(const char* pszName, const char* pszMode, bool bMemory);
    static int OnError(TIFF* pTiff, void* pUser, const char* pszModule, const char* pszFormat, va_list args);
    static int OnWarning(TIFF* pTiff, void* pUser, const char* pszModule, const char* pszFormat, va_list args);

    TIFF* m_pTiff = nullptr;
    MemoryStream m_stream;
    QString m_strError;
};
