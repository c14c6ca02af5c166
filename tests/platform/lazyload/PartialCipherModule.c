// A cipher module of another build: it has the first of the functions the library takes from the
// module and none of the others.
#include <stddef.h>

__attribute__((visibility("default"))) int TovifaxSha1(const unsigned char* data, size_t length, unsigned char* digest)
{
    (void)data;
    (void)length;
    (void)digest;
    return 0;
}
