#include "WriteAllBytes.h"

bool WriteAllBytes(QFileDevice& file, const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 written = file.write(data + done, length - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
