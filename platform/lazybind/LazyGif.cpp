// giflib, opened when the first GIF page is read or written.
#include "LazyBind.h"

#include <gif_lib.h>

// Lists the giflib calls the program makes, for decoding (DGif), encoding (EGif) and the colour
// maps and error texts both use. Each entry names a parameter list and then the same names as
// arguments, which have to stay in the same order. Both open calls take a user pointer and a
// callback, so the GIF data passes through the caller's own function instead of a file name. A
// reader asks DGifGetRecordType what comes next, then takes an image descriptor before its lines,
// or an extension and its following blocks until a null one. The writer puts the screen descriptor
// before the first image. A map from GifMakeMapObject is released with GifFreeMapObject.
TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME)

TOVIFAX_LAZY_BIND(int, DGifCloseFile, (GifFileType* gifFile, int* errorCode), (gifFile, errorCode))
TOVIFAX_LAZY_BIND(int, DGifExtensionToGCB, (const size_t length, const GifByteType* extension, GraphicsControlBlock* gcb),
    (length, extension, gcb))
TOVIFAX_LAZY_BIND(int, DGifGetCode, (GifFileType* gifFile, int* codeSize, GifByteType** codeBlock), (gifFile, codeSize, codeBlock))
TOVIFAX_LAZY_BIND(int, DGifGetCodeNext, (GifFileType* gifFile, GifByteType** codeBlock), (gifFile, codeBlock))
TOVIFAX_LAZY_BIND(int, DGifGetExtension, (GifFileType* gifFile, int* extCode, GifByteType** extension),
    (gifFile, extCode, extension))
TOVIFAX_LAZY_BIND(int, DGifGetExtensionNext, (GifFileType* gifFile, GifByteType** extension), (gifFile, extension))
TOVIFAX_LAZY_BIND(int, DGifGetImageDesc, (GifFileType* gifFile), (gifFile))
TOVIFAX_LAZY_BIND(int, DGifGetLine, (GifFileType* gifFile, GifPixelType* line, int lineLen), (gifFile, line, lineLen))
TOVIFAX_LAZY_BIND(int, DGifGetRecordType, (GifFileType* gifFile, GifRecordType* type), (gifFile, type))
TOVIFAX_LAZY_BIND(GifFileType*, DGifOpen, (void* userPtr, InputFunc readFunc, int* error), (userPtr, readFunc, error))
TOVIFAX_LAZY_BIND(int, EGifCloseFile, (GifFileType* gifFile, int* errorCode), (gifFile, errorCode))
TOVIFAX_LAZY_BIND(GifFileType*, EGifOpen, (void* userPtr, OutputFunc writeFunc, int* error), (userPtr, writeFunc, error))
TOVIFAX_LAZY_BIND(int, EGifPutImageDesc,
    (GifFileType* gifFile, const int left, const int top, const int width, const int height, const bool interlace,
     const ColorMapObject* colorMap),
    (gifFile, left, top, width, height, interlace, colorMap))
TOVIFAX_LAZY_BIND(int, EGifPutLine, (GifFileType* gifFile, GifPixelType* line, int lineLen), (gifFile, line, lineLen))
TOVIFAX_LAZY_BIND(int, EGifPutScreenDesc,
    (GifFileType* gifFile, const int width, const int height, const int colorRes, const int backGround,
     const ColorMapObject* colorMap),
    (gifFile, width, height, colorRes, backGround, colorMap))
TOVIFAX_LAZY_BIND(const char*, GifErrorString, (int errorCode), (errorCode))
TOVIFAX_LAZY_BIND(void, GifFreeMapObject, (ColorMapObject* object), (object))
TOVIFAX_LAZY_BIND(ColorMapObject*, GifMakeMapObject, (int colorCount, const GifColorType* colorMap), (colorCount, colorMap))
