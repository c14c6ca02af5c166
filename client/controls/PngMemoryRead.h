#pragma once
// Feeds libpng from a buffer in memory: install with png_set_read_fn(png, &buffer, PngMemoryRead).
#include <png.h>
#include <cstddef>

struct PngMemoryBuffer {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

// Copies the next n bytes and advances; a read past the end fails with the decoder's error
// "Read Error".
void PngMemoryRead(png_structp png, png_bytep out, png_size_t n);
