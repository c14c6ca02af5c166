// A plain program with no Qt application object that ciphers through the library, as any program
// linking libLinkwork.so may (or, built with the library's cipher code linked in, as the fuzz
// targets and benchmarks do). It enciphers and deciphers a text, a stored file with
// DecryptFileTo, and (linked with libLinkwork.so) opens a user database, which is keyed through
// the cipher module too. Ends 0 and prints "ciphered" when all of it worked; otherwise ends 1 and
// prints what failed and why the cipher module could not be used.
//   test_lazyload_plain_cipher WORK_FOLDER
#include "CCryptoModule.h"
#include "StoredCipher.h"
#ifdef PLAIN_PROGRAM_DATABASE
#include "CClientDBManager.h"
#endif

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <string>

namespace {

int Failed(const char* what)
{
    std::fprintf(stderr, "%s failed: %s\n", what, qUtf8Printable(CCryptoModule::ErrorString()));
    return 1;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);

    const std::string plain = "plain bytes";
    std::string text;
    std::string back;
    if (!EncryptText("phrase", plain.data(), int(plain.size()), text)
        || !DecryptText(text.data(), int(text.size()), "phrase", back) || back != plain)
        return Failed("EncryptText");

    const QString stored = folder + QStringLiteral("/stored.tif");
    const QString copy = folder + QStringLiteral("/copy.tif");
    const QByteArray page("II*\0a page", 10);
    {
        QFile file(stored);
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            return Failed("writing the file");
    }
    DecryptFault fault = DecryptFault::None;
    if (!EncryptFile(stored, QStringLiteral("phrase"))
        || !DecryptFileTo(stored, copy, QStringLiteral("phrase"), &fault) || ReadAll(copy) != page)
        return Failed("DecryptFileTo");

#ifdef PLAIN_PROGRAM_DATABASE
    if (!CClientDBManager::ConnectDB(QStringLiteral("plain")))
        return Failed("ConnectDB");
#endif
    std::puts("ciphered");
    return 0;
}
