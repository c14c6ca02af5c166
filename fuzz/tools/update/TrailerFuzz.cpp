// Arbitrary bytes as a received package and as a detached signature: nothing verifies without
// the private key of the pinned public key, and nothing crashes on the way.
#include "UpdateSignature.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first test key of RFC 8032: a valid signature under it cannot be found by mutation.
    static const QByteArray key = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(bytes);
    }
    qint64 payload = -1;
    if (UpdateSignature::VerifyFile(path, key, payload) == UpdateSignature::Result::Valid)
        std::abort();
    if (payload != 0)
        std::abort();
    const qsizetype cut = bytes.size() > UpdateSignature::kTrailerSize ? bytes.size() - UpdateSignature::kTrailerSize : 0;
    if (UpdateSignature::VerifyDetached(bytes.left(cut), bytes.mid(cut), key) == UpdateSignature::Result::Valid)
        std::abort();
    return 0;
}
