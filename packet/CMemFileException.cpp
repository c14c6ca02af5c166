/*
 * Passes the given text to std::runtime_error and defines the shared reason texts callers throw.
 */
#include "CMemFileException.h"

const char* const kAllocMemoryError = "Alloc memory error";
const char* const kSeekError = "Seek error";
const char* const kStringTooLongError = "String too long";

CMemFileException::CMemFileException(const char* text)
    : std::runtime_error(text)
{
}
