// libharu, opened when the first PDF is exported.
#include "LazyBind.h"

#include <hpdf.h>

// Lists the libharu calls used to build a PDF from PNG images held in memory. A document comes
// from HPDF_New with the caller's error handler; pages are added to it, sized, and have images
// drawn on them, and a destination on a page can serve as the open action. The finished file is
// taken without a disk file: HPDF_SaveToStream first, then HPDF_GetStreamSize and
// HPDF_ReadFromStream, whose size argument carries the buffer's room in and the bytes read out.
// HPDF_Free ends the document and everything created from it.
TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME)

TOVIFAX_LAZY_BIND(HPDF_Page, HPDF_AddPage, (HPDF_Doc pdf), (pdf))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_Destination_SetXYZ, (HPDF_Destination dst, HPDF_REAL left, HPDF_REAL top, HPDF_REAL zoom),
    (dst, left, top, zoom))
TOVIFAX_LAZY_BIND(void, HPDF_Free, (HPDF_Doc pdf), (pdf))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_GetError, (HPDF_Doc pdf), (pdf))
TOVIFAX_LAZY_BIND(HPDF_UINT32, HPDF_GetStreamSize, (HPDF_Doc pdf), (pdf))
TOVIFAX_LAZY_BIND(HPDF_Image, HPDF_LoadPngImageFromMem, (HPDF_Doc pdf, const HPDF_BYTE* buffer, HPDF_UINT size),
    (pdf, buffer, size))
TOVIFAX_LAZY_BIND(HPDF_Doc, HPDF_New, (HPDF_Error_Handler userErrorFn, void* userData), (userErrorFn, userData))
TOVIFAX_LAZY_BIND(HPDF_Destination, HPDF_Page_CreateDestination, (HPDF_Page page), (page))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_Page_DrawImage,
    (HPDF_Page page, HPDF_Image image, HPDF_REAL x, HPDF_REAL y, HPDF_REAL width, HPDF_REAL height),
    (page, image, x, y, width, height))
TOVIFAX_LAZY_BIND(HPDF_REAL, HPDF_Page_GetHeight, (HPDF_Page page), (page))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_Page_SetHeight, (HPDF_Page page, HPDF_REAL value), (page, value))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_Page_SetWidth, (HPDF_Page page, HPDF_REAL value), (page, value))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_ReadFromStream, (HPDF_Doc pdf, HPDF_BYTE* buf, HPDF_UINT32* size), (pdf, buf, size))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_SaveToStream, (HPDF_Doc pdf), (pdf))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_SetCompressionMode, (HPDF_Doc pdf, HPDF_UINT mode), (pdf, mode))
TOVIFAX_LAZY_BIND(HPDF_STATUS, HPDF_SetOpenAction, (HPDF_Doc pdf, HPDF_Destination openAction), (pdf, openAction))
