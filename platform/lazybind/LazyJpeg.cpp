// libjpeg, opened when the first JPEG page is read. Qt's own JPEG plugin goes on calling the
// library directly: these forwarders are hidden.
#include "LazyBind.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME)

// jpeg_create_decompress is the header's macro for this one.
TOVIFAX_LAZY_BIND(void, jpeg_CreateDecompress, (j_decompress_ptr cinfo, int version, size_t structSize),
    (cinfo, version, structSize))
TOVIFAX_LAZY_BIND(void, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo))
TOVIFAX_LAZY_BIND(boolean, jpeg_finish_decompress, (j_decompress_ptr cinfo), (cinfo))
TOVIFAX_LAZY_BIND(void, jpeg_mem_src, (j_decompress_ptr cinfo, const unsigned char* inBuffer, unsigned long inSize),
    (cinfo, inBuffer, inSize))
TOVIFAX_LAZY_BIND(int, jpeg_read_header, (j_decompress_ptr cinfo, boolean requireImage), (cinfo, requireImage))
TOVIFAX_LAZY_BIND(JDIMENSION, jpeg_read_scanlines, (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION maxLines),
    (cinfo, scanlines, maxLines))
TOVIFAX_LAZY_BIND(boolean, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo))
TOVIFAX_LAZY_BIND(struct jpeg_error_mgr*, jpeg_std_error, (struct jpeg_error_mgr* err), (err))
