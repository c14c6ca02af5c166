// libtiff (with the codecs it needs: libwebp, Lerc, JBIG, libdeflate, zstd, lzma), opened when
// the first page file is.
#include "LazyTiff.h"

#include "LazyBind.h"

#include <cstdarg>

#include <tiffio.h>

// Defines LazyTiffUsable and the forwarders for opening TIFF files, walking their directories, and
// reading and writing strips, scanlines and tags. TIFFClientOpenExt has eleven pairs, one below
// the limit of TOVIFAX_LAZY_EACH; a longer list needs the counting macros extended. The char[1024]
// of TIFFRGBAImageOK becomes a plain char pointer as a parameter, which matches the header. A call
// to TIFFGetField, TIFFGetFieldDefaulted or TIFFSetField takes two steps: the variadic function at
// the end packs its values in a va_list and calls the TIFFV forwarder, which alone looks up a
// library symbol. The result is held in a local so that va_end runs before returning.
TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME, LazyTiffUsable)

TOVIFAX_LAZY_BIND(TIFF*, TIFFClientOpenExt,
    (const char*, name), (const char*, mode), (thandle_t, handle), (TIFFReadWriteProc, readProc),
    (TIFFReadWriteProc, writeProc), (TIFFSeekProc, seekProc), (TIFFCloseProc, closeProc), (TIFFSizeProc, sizeProc),
    (TIFFMapFileProc, mapProc), (TIFFUnmapFileProc, unmapProc), (TIFFOpenOptions*, opts))
TOVIFAX_LAZY_BIND(thandle_t, TIFFClientdata, (TIFF*, tif))
TOVIFAX_LAZY_BIND(uint64_t, TIFFCurrentDirOffset, (TIFF*, tif))
TOVIFAX_LAZY_BIND(TIFFReadWriteProc, TIFFGetReadProc, (TIFF*, tif))
TOVIFAX_LAZY_BIND(TIFFSeekProc, TIFFGetSeekProc, (TIFF*, tif))
TOVIFAX_LAZY_BIND(int, TIFFIsBigTIFF, (TIFF*, tif))
TOVIFAX_LAZY_BIND(void, TIFFClose, (TIFF*, tif))
TOVIFAX_LAZY_BIND(TIFFSizeProc, TIFFGetSizeProc, (TIFF*, tif))
TOVIFAX_LAZY_BIND(uint64_t, TIFFGetStrileOffset, (TIFF*, tif), (uint32_t, strile))
TOVIFAX_LAZY_BIND(uint64_t, TIFFGetStrileByteCount, (TIFF*, tif), (uint32_t, strile))
TOVIFAX_LAZY_BIND(int, TIFFIsBigEndian, (TIFF*, tif))
TOVIFAX_LAZY_BIND(int, TIFFIsTiled, (TIFF*, tif))
TOVIFAX_LAZY_BIND(tdir_t, TIFFNumberOfDirectories, (TIFF*, tif))
TOVIFAX_LAZY_BIND(uint32_t, TIFFNumberOfStrips, (TIFF*, tif))
TOVIFAX_LAZY_BIND(uint32_t, TIFFNumberOfTiles, (TIFF*, tif))
TOVIFAX_LAZY_BIND(TIFF*, TIFFOpenExt, (const char*, name), (const char*, mode), (TIFFOpenOptions*, opts))
TOVIFAX_LAZY_BIND_VOID(TIFFOpenOptions*, TIFFOpenOptionsAlloc)
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsFree, (TIFFOpenOptions*, opts))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetErrorHandlerExtR,
    (TIFFOpenOptions*, opts), (TIFFErrorHandlerExtR, handler), (void*, userData))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetMaxSingleMemAlloc, (TIFFOpenOptions*, opts), (tmsize_t, maxSingleMemAlloc))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetWarningHandlerExtR,
    (TIFFOpenOptions*, opts), (TIFFErrorHandlerExtR, handler), (void*, userData))
TOVIFAX_LAZY_BIND(int, TIFFRGBAImageOK, (TIFF*, tif), (char[1024], emsg))
TOVIFAX_LAZY_BIND(int, TIFFReadRGBAImage,
    (TIFF*, tif), (uint32_t, width), (uint32_t, height), (uint32_t*, raster), (int, stop))
TOVIFAX_LAZY_BIND(int, TIFFReadRGBAImageOriented,
    (TIFF*, tif), (uint32_t, width), (uint32_t, height), (uint32_t*, raster), (int, orientation), (int, stop))
TOVIFAX_LAZY_BIND(int, TIFFReadDirectory, (TIFF*, tif))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFReadRawStrip, (TIFF*, tif), (uint32_t, strip), (void*, buf), (tmsize_t, size))
TOVIFAX_LAZY_BIND(int, TIFFReadScanline, (TIFF*, tif), (void*, buf), (uint32_t, row), (uint16_t, sample))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFScanlineSize, (TIFF*, tif))
TOVIFAX_LAZY_BIND(int, TIFFSetDirectory, (TIFF*, tif), (tdir_t, dir))
TOVIFAX_LAZY_BIND(int, TIFFWriteDirectory, (TIFF*, tif))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFWriteRawStrip, (TIFF*, tif), (uint32_t, strip), (void*, data), (tmsize_t, cc))
TOVIFAX_LAZY_BIND(int, TIFFWriteScanline, (TIFF*, tif), (void*, buf), (uint32_t, row), (uint16_t, sample))

// The tag functions take their values as variable arguments, which cannot be passed on as such:
// each hands them to the library's own va_list form.
TOVIFAX_LAZY_BIND(int, TIFFVGetField, (TIFF*, tif), (uint32_t, tag), (va_list, ap))
TOVIFAX_LAZY_BIND(int, TIFFVGetFieldDefaulted, (TIFF*, tif), (uint32_t, tag), (va_list, ap))
TOVIFAX_LAZY_BIND(int, TIFFVSetField, (TIFF*, tif), (uint32_t, tag), (va_list, ap))

#define TOVIFAX_LAZY_TIFF_TAGS(name, vaName)                                                           \
    TOVIFAX_LAZY_EXTERN int name(TIFF* tif, uint32_t tag, ...)                                          \
    {                                                                                                   \
        va_list ap;                                                                                     \
        va_start(ap, tag);                                                                              \
        const int result = vaName(tif, tag, ap);                                                        \
        va_end(ap);                                                                                     \
        return result;                                                                                  \
    }

TOVIFAX_LAZY_TIFF_TAGS(TIFFGetField, TIFFVGetField)
TOVIFAX_LAZY_TIFF_TAGS(TIFFGetFieldDefaulted, TIFFVGetFieldDefaulted)
TOVIFAX_LAZY_TIFF_TAGS(TIFFSetField, TIFFVSetField)
