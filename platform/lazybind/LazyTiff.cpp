// libtiff (with the codecs it needs: libwebp, Lerc, JBIG, libdeflate, zstd, lzma), opened when
// the first page file is.
#include "LazyBind.h"

#include <cstdarg>

#include <tiffio.h>

TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME)

TOVIFAX_LAZY_BIND(TIFF*, TIFFClientOpenExt,
    (const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc readProc, TIFFReadWriteProc writeProc,
     TIFFSeekProc seekProc, TIFFCloseProc closeProc, TIFFSizeProc sizeProc, TIFFMapFileProc mapProc,
     TIFFUnmapFileProc unmapProc, TIFFOpenOptions* opts),
    (name, mode, handle, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc, opts))
TOVIFAX_LAZY_BIND(void, TIFFClose, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(uint64_t, TIFFGetStrileByteCount, (TIFF* tif, uint32_t strile), (tif, strile))
TOVIFAX_LAZY_BIND(int, TIFFIsTiled, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(tdir_t, TIFFNumberOfDirectories, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(uint32_t, TIFFNumberOfStrips, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(TIFF*, TIFFOpenExt, (const char* name, const char* mode, TIFFOpenOptions* opts), (name, mode, opts))
TOVIFAX_LAZY_BIND(TIFFOpenOptions*, TIFFOpenOptionsAlloc, (void), ())
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsFree, (TIFFOpenOptions* opts), (opts))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetErrorHandlerExtR,
    (TIFFOpenOptions* opts, TIFFErrorHandlerExtR handler, void* userData), (opts, handler, userData))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetMaxSingleMemAlloc, (TIFFOpenOptions* opts, tmsize_t maxSingleMemAlloc),
    (opts, maxSingleMemAlloc))
TOVIFAX_LAZY_BIND(void, TIFFOpenOptionsSetWarningHandlerExtR,
    (TIFFOpenOptions* opts, TIFFErrorHandlerExtR handler, void* userData), (opts, handler, userData))
TOVIFAX_LAZY_BIND(int, TIFFRGBAImageOK, (TIFF* tif, char emsg[1024]), (tif, emsg))
TOVIFAX_LAZY_BIND(int, TIFFReadRGBAImage, (TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop),
    (tif, width, height, raster, stop))
TOVIFAX_LAZY_BIND(int, TIFFReadRGBAImageOriented,
    (TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop),
    (tif, width, height, raster, orientation, stop))
TOVIFAX_LAZY_BIND(int, TIFFReadDirectory, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFReadRawStrip, (TIFF* tif, uint32_t strip, void* buf, tmsize_t size), (tif, strip, buf, size))
TOVIFAX_LAZY_BIND(int, TIFFReadScanline, (TIFF* tif, void* buf, uint32_t row, uint16_t sample), (tif, buf, row, sample))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFScanlineSize, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(int, TIFFSetDirectory, (TIFF* tif, tdir_t dir), (tif, dir))
TOVIFAX_LAZY_BIND(int, TIFFWriteDirectory, (TIFF* tif), (tif))
TOVIFAX_LAZY_BIND(tmsize_t, TIFFWriteRawStrip, (TIFF* tif, uint32_t strip, void* data, tmsize_t cc), (tif, strip, data, cc))
TOVIFAX_LAZY_BIND(int, TIFFWriteScanline, (TIFF* tif, void* buf, uint32_t row, uint16_t sample), (tif, buf, row, sample))

// The tag functions take their values as variable arguments, which cannot be passed on as such:
// each hands them to the library's own va_list form.
TOVIFAX_LAZY_BIND(int, TIFFVGetField, (TIFF* tif, uint32_t tag, va_list ap), (tif, tag, ap))
TOVIFAX_LAZY_BIND(int, TIFFVGetFieldDefaulted, (TIFF* tif, uint32_t tag, va_list ap), (tif, tag, ap))
TOVIFAX_LAZY_BIND(int, TIFFVSetField, (TIFF* tif, uint32_t tag, va_list ap), (tif, tag, ap))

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
