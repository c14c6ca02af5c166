// Arbitrary bytes as the update list: every entry kept must name a target inside the program
// folder and a download that is one plain file name, with a digest to check it against.
#include "CUpdateList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CUpdateList list(dir.path());
    if (!list.ReadList(path))
        return 0;
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        if (!CUpdateList::IsPlainFileName(it.key()) || !CUpdateList::IsSafeRelativeName(it.value()) || list.HashValue(it.key()).isEmpty())
            std::abort();
    return 0;
}
