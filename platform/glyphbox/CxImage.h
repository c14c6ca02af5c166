#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TiffHandle;
struct tiff;

// File formats by number, as the callers pass them to Load and Save.
enum IMAGE_FORMAT : uint32_t {
    IMAGE_FORMAT_ANY = 0, // Load: the format is found from the content
    IMAGE_FORMAT_BMP = 1,
    IMAGE_FORMAT_GIF = 2,
    IMAGE_FORMAT_JPG = 3,
    IMAGE_FORMAT_PNG = 4,
    IMAGE_FORMAT_TIF = 6,
    IMAGE_FORMAT_TGA = 7,
    IMAGE_FORMAT_JP2 = 11, // JPEG 2000 (j2k, jp2)
    IMAGE_FORMAT_JPC = 12, // JPEG 2000 code stream (jpc, j2c)
    IMAGE_FORMAT_PGX = 13,
};

// One page image. Multi-page files are read one page at a time: SetFrame picks the page that the
// next Load reads.
//
// Pixels are kept in one of four forms: bilevel (fax pages; index 0 white, 1 black), 8-bit grey,
// 24-bit colour in 32-bit words, or colour with alpha. Bilevel pages stay bilevel through scaling
// and through mixing in bilevel pictures, so that a fax page written back is a fax page again
// (CCITT G4, or G3 when it was read as G3); a colour picture mixed in turns the page to colour.
class CxImage
{
public:
    explicit CxImage(uint32_t nImageType = IMAGE_FORMAT_ANY);

    void SetFrame(int32_t nFrame) { m_nFrame = nFrame; }
    int32_t GetFrame() const { return m_nFrame; }
    // Reads the selected page of the file; false (and an error text) when it cannot be read.
    bool Load(const QString& path, uint32_t nImageType = IMAGE_FORMAT_ANY);
    // As Load, from bytes in memory.
    bool Decode(const uint8_t* pData, size_t nSize, uint32_t nImageType = IMAGE_FORMAT_ANY);
    // Pages of the file last loaded (a format without pages counts 1).
    int32_t GetNumFrames() const { return m_nNumFrames; }
    // The page (from 0) at which the TIFF last loaded is cut short: that page cannot be read whole
    // (its directory, a value the directory names or its stored data run past the end of the file,
    // or it is missing after the last page found) and neither can the pages after it; -1 when the
    // file holds every page whole. Load refuses a page that does not lie whole in the file.
    int32_t GetCutPage() const { return m_nCutPage; }
    // Every page of the file, in order. False, with pages empty, when the file or any one of its
    // pages cannot be read (a TIFF cut short, GetCutPage, among them): a page left out would be
    // lost from whatever is made of the rest.
    static bool LoadFrames(const QString& path, uint32_t nImageType, std::vector<std::unique_ptr<CxImage>>& pages);
    // As LoadFrames, from a file's bytes in memory. A TIFF's pages are read in one pass, each
    // found from the one before it, so a long fax costs its length and not its length times its
    // pages. With nKept 0 or more only the first nKept pages are read (the pages before the one a
    // file is cut at, which the caller chose to keep without the rest).
    static bool DecodeFrames(const QByteArray& bytes, uint32_t nImageType, std::vector<std::unique_ptr<CxImage>>& pages,
                             int32_t nKept = -1);

    bool IsValid() const { return !m_image.isNull(); }
    // The format of the file last loaded (IMAGE_FORMAT_ANY for an image made here).
    uint32_t GetType() const { return m_nType; }
    // A new image of the size, 24-bit colour in 32-bit words, every pixel black; false when the
    // size is refused.
    bool Create(int32_t nWidth, int32_t nHeight);
    // Sets every byte of the pixel words to value (200: a light grey page).
    void Clear(uint8_t value);
    uint32_t GetWidth() const { return static_cast<uint32_t>(m_image.width()); }
    uint32_t GetHeight() const { return static_cast<uint32_t>(m_image.height()); }
    int32_t GetXDPI() const { return m_nXDpi; }
    int32_t GetYDPI() const { return m_nYDpi; }
    void SetXDPI(int32_t nDpi) { m_nXDpi = nDpi; }
    void SetYDPI(int32_t nDpi) { m_nYDpi = nDpi; }

    // Scales the image itself to the new size: mode 1, the fast one, takes the nearest pixel (a fax
    // page scaled up and back comes back as it was); any other mode interpolates bilinearly.
    bool Resample(int32_t nNewWidth, int32_t nNewHeight, int32_t nMode = 1);
    // Scales a page that Resample (..., 1) enlarged from original back to original's size, keeping
    // what was drawn on it: a pixel of the original changes only where a pixel made from it differs
    // from it, and then takes that pixel's colour, so a line one pixel thin drawn in any colour
    // survives and what was not drawn on comes back exactly as it was. A bilevel page drawn on in
    // black and white stays bilevel; one drawn on in colour comes back in colour.
    bool ResampleBack(const CxImage& original);
    // Turns the image itself by the angle in degrees, clockwise on screen for a positive angle. Quarter
    // turns are exact; other angles enlarge the image to hold the turned one, with transparent corners.
    bool Rotate(float fAngle);

    // Quarter turns in place (the resolutions swap with the sides).
    bool RotateLeft() { return Rotate(-90.0f); }
    bool RotateRight() { return Rotate(90.0f); }
    // Cuts the image down to the rectangle [left, right) x [top, bottom), given top-down as on the
    // page and clipped to the image; false when nothing of it lies on the image.
    bool Crop(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Pixels are addressed by column and by row counted from the bottom (row 0 is the last line of
    // the page); colours are 0x00BBGGRR. Points outside the image read 0 and are not written.
    // A bilevel page stays bilevel while only black and white are set; another colour turns it
    // colour first.
    uint32_t GetPixelColor(int32_t x, int32_t row) const;
    void SetPixelColor(int32_t x, int32_t row, uint32_t color);
    // Whether SetPixelColor with the colour keeps the pixels in their form (else every pixel is
    // turned to colour first).
    bool SetKeepsForm(uint32_t color) const;
    // Writes text into the pixels, its lines ('\n' between them, a last empty line counting) one
    // above the other from x, the last line's bottom on y counted top-down, in the colour
    // (0x00BBGGRR) and the font described (height in pixels); the page turns colour unless the
    // colour is black or white on a bilevel page.
    void DrawString(int32_t x, int32_t y, const QString& text, uint32_t color, const QString& face, int32_t height,
                    int32_t weight, bool italic, bool underline);

    // The kept pixels for changes in bulk (a flood fill); with toColour a bilevel or grey image is
    // turned to 24-bit colour first. Rows run top-down in the QImage.
    QImage& EditPixels(bool toColour);

    // Where the image lies on a page (top-down), for images floating over another.
    void SetOffset(int32_t x, int32_t y) { m_nOffsetX = x; m_nOffsetY = y; }
    void GetOffset(int32_t& x, int32_t& y) const { x = m_nOffsetX; y = m_nOffsetY; }

    // Whether a transparent colour is set, and that colour as 0x00BBGGRR.
    bool IsTransparent() const { return m_nTransIndex >= 0; }
    uint32_t GetTransColor() const;
    // Pixels of the transparent colour are left out when this image is mixed into another, once the
    // index is 0 or more (-1, the default, mixes every pixel). Fully transparent pixels are always left out.
    void SetTransIndex(int32_t nIndex) { m_nTransIndex = nIndex; }
    void SetTransColor(QRgb color) { m_transColor = color & 0xFFFFFF; }
    // Draws the picture over this image with its bottom-left corner at (x, y), y counted upward from
    // this image's bottom edge; the part outside this image is cut off.
    bool MixFrom(const CxImage& picture, int32_t x, int32_t y);
    // What Resample (nWidth, nHeight, 1), MixFrom (picture, x, y) and Resample back to this image's
    // size make, pixel for pixel: a fax page scaled to square pixels, the picture placed there, and
    // scaled back. When only the height grows, only the rows the picture covers are worked out.
    bool MixFromScaled(const CxImage& picture, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight);

    // Whether Save and Encode write the format: BMP, GIF, JPEG, PNG, TIFF and JPEG 2000 (both forms).
    static bool CanWrite(uint32_t nImageType);
    // Writes the image as BMP, GIF, JPEG, PNG, TIFF or JPEG 2000, through a temporary file renamed
    // into place; false with the reason in GetLastError (the system's, when the file cannot be
    // written), the file at path as it was.
    bool Save(const QString& path, uint32_t nImageType) const;
    // The file's bytes as Save would write them.
    bool Encode(QByteArray& out, uint32_t nImageType) const;
    // Writes the images, in array order, as one multi-page TIFF or GIF into an open device.
    static bool EncodeF(QIODevice& file, CxImage* const* ppImages, int32_t nCount, uint32_t nImageType);
    // Writes all of bytes to file; false when the device takes no more, its error then telling why.
    static bool WriteWhole(QIODevice& file, const QByteArray& bytes);
    // The multi-page TIFF in tiff written again into out with each page that chosen picks (given
    // the page's index from 0 and the number of pages) read, handed to change and written as EncodeF writes a page. Every other page
    // is copied as stored, never decoded, so that changing one page of many costs one page; one
    // whose layout or byte order cannot be copied so is read and written again. The file is written
    // in the byte order of tiff. With nKept 0 or more only the first nKept pages are written,
    // numbered as the pages of a file of nKept pages (a file cut short keeps the pages before the
    // cut). False, with the reason in pError when given, when the TIFF or a page that must be read
    // cannot be read, a page to be written is cut short (without nKept, any cut is), a page cannot
    // be written, or change fails.
    static bool ChangeTiffPages(const QByteArray& tiff, const std::function<bool(int32_t, int32_t)>& chosen,
                                const std::function<bool(CxImage&)>& change, QByteArray& out,
                                QString* pError = nullptr, int32_t nKept = -1);

    // Keeps the pixels compressed while the image is set aside (the editor's undo snapshots): the
    // image is invalid until Decompress gives them back. Decompress of an image not compressed
    // does nothing; false when the pixels cannot be restored.
    void Compress();
    bool Decompress();
    bool IsCompressed() const { return !m_packed.isEmpty(); }

    // A 32-bit copy (0xffRRGGBB words) for drawing, of the whole image or of the area (top-down).
    QImage MakeBitmap(const QRect& area = QRect()) const;
    // The pixels as kept (one of the four forms above).
    const QImage& GetImage() const { return m_image; }
    // Takes a picture made elsewhere, at the given resolution; it is kept in the nearest of the four forms.
    void SetImage(const QImage& image, int32_t nXDpi, int32_t nYDpi);
    void Destroy();

    const QString& GetLastError() const { return m_strError; }

private:
    bool DecodeTiff(const uint8_t* pData, size_t nSize);
    // Reads the page the handle stands on.
    bool ReadTiffPage(const TiffHandle& handle);
    bool DecodePng(const uint8_t* pData, size_t nSize);
    bool DecodeJpeg(const uint8_t* pData, size_t nSize);
    bool DecodeBmp(const uint8_t* pData, size_t nSize);
    bool EncodePng(QByteArray& out) const;
    bool WriteTiffPage(struct tiff* pTiff, uint16_t nPage, uint16_t nPages) const;
    static bool EncodeTiff(QByteArray& out, const CxImage* const* ppImages, int32_t nCount);
    bool Fail(const QString& text);

    QImage m_image;
    int32_t m_nFrame = 0;
    int32_t m_nNumFrames = 0;
    int32_t m_nCutPage = -1;
    int32_t m_nXDpi = 96;
    int32_t m_nYDpi = 96;
    uint32_t m_nType = IMAGE_FORMAT_ANY;
    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    int32_t m_nTransIndex = -1;
    QRgb m_transColor = 0xFFFFFF;
    uint16_t m_nFaxCompression = 0; // CCITT scheme a bilevel TIFF page was read with, 0 when none
    uint32_t m_nT4Options = 0;
    // Set by a failed save too, which leaves the image as it is.
    mutable QString m_strError;
    QByteArray m_packed;
    QImage::Format m_packedFormat = QImage::Format_Invalid;
    QSize m_packedSize;
    QVector<QRgb> m_packedTable;
};
