/*
 * Builds the program folder and the signed packages that the update tests run on. SetUp makes a
 * key pair, stores the public half in the folder and adds two scripts that append to run.log.
 * SignedZip signs with the private half of that pair, so it needs SetUp to have run, and Log reads
 * back what the scripts wrote.
 */
#include "FreshenFixture.h"
#include "TestProgramFolder.h"

#include "TestZip.h"
#include "UpdateSettings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

void WriteScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

void FreshenFixture::SetUp()
{
    ASSERT_TRUE(m_programDir.isValid());
    m_keys = UpdateSigner::GenerateKeyPair();
    ASSERT_TRUE(UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(ProgramDir()), m_keys.publicKey, true));
    const QByteArray log = QFile::encodeName(QDir(ProgramDir()).filePath(QStringLiteral("run.log")));
    // The sleep comes before the echo, so a client started without waiting would write its line
    // first.
    WriteScript(QDir(ProgramDir()).filePath(QStringLiteral("Storemend")), "sleep 0.3\necho storemend >> '" + log + "'\n");
    WriteScript(QDir(ProgramDir()).filePath(QStringLiteral("ToviFaxC")), "echo \"client $*\" >> '" + log + "'\n");
}

QByteArray FreshenFixture::SignedZip(const std::vector<TestZipEntry>& entries) const
{
    QTemporaryDir scratch;
    const QString zip = scratch.filePath(QStringLiteral("made.zip"));
    if (!WriteTestZip(zip, entries))
        return QByteArray();
    QFile file(zip);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // The trailer is made over the zip's bytes and follows them, so a package is longer than its
    // zip.
    return bytes + UpdateSigner::MakeTrailer(bytes, m_keys.privateKey);
}

QByteArray FreshenFixture::Noise(int size)
{
    QByteArray bytes(size, '\0');
    // Seeded with the size, so equal sizes give equal bytes in each run.
    QRandomGenerator generator(size);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

QStringList FreshenFixture::Log() const
{
    QFile file(QDir(ProgramDir()).filePath(QStringLiteral("run.log")));
    // A log that does not exist yet counts as no lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FreshenFixture::Tree(const QString& folder)
{
    return TestProgramFolder::Tree(folder);
}

void FreshenFixture::WritePreferences(const QByteArray& text)
{
    QFile file(UpdateSettings::PreferencesPath());
    file.open(QIODevice::WriteOnly);
    file.write(text);
}
