#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>

class DIBSection;

// Reads the pages of a multi-page fax TIFF one at a time for printing: counts the pages, loads one
// into a 24-bit bitmap with its resolution, and writes that bitmap as a BMP file for the printing kit.
class CTiffPageDib
{
public:
    CTiffPageDib() = default;

    // The pages the file holds whole (those before the first page it holds cut short); 0 when the
    // file cannot be opened. On success the file becomes the one LoadPage reads.
    int32_t ReadPages(const QString& strFileName);
    // 1 when page nIndex (from 0) was read into the bitmap; sets width, height and resolutions.
    int32_t LoadPage(DIBSection& dib, int32_t nIndex);
    // 1 when a 24-bit bitmap was written whole (through a temporary file renamed into place).
    int32_t WriteBmp(const QString& strPath, const DIBSection& dib) const;
    // Inches the last loaded page takes on paper: a page 1728 pixels wide is 8.4 inches across and
    // 11.5 inches long, or its lines at 11.5 / 1100 inch each at 98 dpi or less; any other page lies on
    // its side and the rule applies the other way.
    QSizeF GetPrintSize() const;

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nXRes = 0;
    int32_t m_nYRes = 0;
    int32_t m_nPageCount = 0;
    QString m_strFileName;
};
