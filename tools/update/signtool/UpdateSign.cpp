// The publisher's tool for update signatures:
//   UpdateSign keygen <private key file> <public key file>
//   UpdateSign sign <private key file> <package>            appends the trailer to the package
//   UpdateSign detach <private key file> <file> <sig file>  writes the trailer alone (update.xml.sig)
// The private key file holds 64 hexadecimal digits; keep it off every machine that serves updates.
#include "CheckedSaveFile.h"
#include "UpdateSigner.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

QByteArray ReadPrivateKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray key = QByteArray::fromHex(file.read(256).trimmed());
    return key.size() == 32 ? key : QByteArray();
}

int Fail(const char* text)
{
    std::fprintf(stderr, "UpdateSign: %s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == QLatin1String("keygen") && args.size() == 4) {
        // Neither key is written over: a private key that exists may be the only copy.
        const UpdateSigner::KeyPair pair = UpdateSigner::GenerateKeyPair();
        QString reason;
        if (!UpdateSigner::WriteKeyFile(args[2], pair.privateKey, false, &reason))
            return Fail(qPrintable(QStringLiteral("cannot write the private key file ") + reason));
        if (!UpdateSigner::WriteKeyFile(args[3], pair.publicKey, true, &reason)) {
            QFile::remove(args[2]);
            return Fail(qPrintable(QStringLiteral("cannot write the public key file ") + reason));
        }
        return 0;
    }
    if ((command == QLatin1String("sign") && args.size() == 4) || (command == QLatin1String("detach") && args.size() == 5)) {
        const QByteArray key = ReadPrivateKey(args[2]);
        if (key.isEmpty())
            return Fail("the private key file holds no key");
        if (command == QLatin1String("sign"))
            return UpdateSigner::SignFile(args[3], key) ? 0 : Fail("cannot sign the file");
        QFile content(args[3]);
        if (!content.open(QIODevice::ReadOnly))
            return Fail("cannot read the file");
        // Written whole or not at all: a cut signature would be published and every client would
        // take the list for a forged one.
        const QByteArray trailer = UpdateSigner::MakeTrailer(content.readAll(), key);
        QString reason;
        if (!WriteFileWhole(args[4], trailer, &reason))
            return Fail(qPrintable(QStringLiteral("cannot write the signature file ") + args[4] + QStringLiteral(": ")
                                   + reason));
        return 0;
    }
    return Fail("usage: UpdateSign keygen PRIVATE PUBLIC | sign PRIVATE PACKAGE | detach PRIVATE FILE SIGFILE");
}
