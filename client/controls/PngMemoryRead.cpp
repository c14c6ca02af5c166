/*
 * Hands libpng successive slices of a caller's memory buffer.
 */
#include "PngMemoryRead.h"
#include <cstring>

void PngMemoryRead(png_structp png, png_bytep out, png_size_t n)
{
    auto* buffer = static_cast<PngMemoryBuffer*>(png_get_io_ptr(png));
    // Subtracting avoids overflow in pos + n; a remainder wrapped by pos > size fails the second
    // test.
    if (!buffer || n > buffer->size - buffer->pos || buffer->pos > buffer->size) {
        png_error(png, "Read Error");
        return;
    }
    std::memcpy(out, buffer->data + buffer->pos, n);
    buffer->pos += n;
}
