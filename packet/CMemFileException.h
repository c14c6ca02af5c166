#pragma once
// The memory file and the packet report memory exhaustion, impossible growth, bad seeks and texts
// that do not fit their count with one text exception, so that a caller can catch them all at once
// and read the reason from what().
#include <stdexcept>

class CMemFileException : public std::runtime_error {
public:
    explicit CMemFileException(const char* text);
};

// The texts the exception carries.
extern const char* const kAllocMemoryError;   // "Alloc memory error"
extern const char* const kSeekError;          // "Seek error"
extern const char* const kStringTooLongError; // "String too long"
