/*
 * Round trips strings, seal files and stored files through the shell's cipher helpers and checks
 * what callers see on failure: false or an empty result, with the output argument left as it was.
 * The string tests first set the C locale through a LocaleGuard, because texts and pass phrases
 * are converted to a code page before they are enciphered. The seal test writes under the folder
 * that TOVIFAX_HOME names, the stored-file test in a temporary folder of its own. The stored-file
 * test also sets the process-wide user and has to clear it at its end.
 */
#include "../../../linkwork/common/LocaleGuard.h"
#include "CBadgeFile.h"
#include "CServer.h"
#include "CommonPaths.h"
#include "ShellCipher.h"
#include "ShellFiles.h"
#include "StoredCipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

TEST(ShellCipher, StringsRoundTripUnderTheirPassPhrase)
{
    const LocaleGuard chinese("zh_CN.UTF-8");
    const QString texts[] = {"secret", "", QString::fromUtf8("口令 = 中文"), "a\tb"};
    for (const QString& plain : texts) {
        QString cipher;
        ASSERT_TRUE(EncryptStringWithPass(cipher, plain, QString::fromUtf8("用户1"))) << plain.toStdString();
        // The + asks for at least one digit, so the empty text too must give a cipher that is not
        // empty.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(cipher).hasMatch()) << cipher.toStdString();
        // The old value shows that success overwrites the output; for the empty text an untouched
        // empty string would pass unnoticed.
        QString back = "stale";
        ASSERT_TRUE(DecryptStringWithPass(back, cipher, QString::fromUtf8("用户1")));
        EXPECT_EQ(back, plain);
        ASSERT_TRUE(DecryptStringWithPass(back, cipher.toLower(), QString::fromUtf8("用户1"))) << "either case";
        EXPECT_EQ(back, plain);

        // A wrong pass phrase is reported as a failure, not as garbled text, and leaves the output
        // alone.
        back = "kept";
        EXPECT_FALSE(DecryptStringWithPass(back, cipher, "user1"));
        EXPECT_EQ(back, "kept");
    }
}

TEST(ShellCipher, TextsTheLibraryReadsAndWrites)
{
    const LocaleGuard chinese("zh_CN.UTF-8");
    // 中文 in code page 936.
    const char gbk[] = "\xD6\xD0\xCE\xC4";
    std::string libraryCipher;
    // The length 4 counts bytes, two for each of the two characters, and leaves out the
    // terminating zero.
    ASSERT_TRUE(EncryptText("user1", gbk, 4, libraryCipher));
    QString plain;
    ASSERT_TRUE(DecryptStringWithPass(plain, QString::fromLatin1(libraryCipher.c_str()), "user1"));
    EXPECT_EQ(plain, QString::fromUtf8("中文"));

    QString cipher;
    ASSERT_TRUE(EncryptStringWithPass(cipher, QString::fromUtf8("中文"), "user1"));
    // Hexadecimal digits are plain ASCII, so the conversion to Latin-1 loses nothing.
    const QByteArray text = cipher.toLatin1();
    std::string bytes;
    ASSERT_TRUE(DecryptText(text.constData(), int(text.size()), "user1", bytes));
    // The expected string ends before the terminator, so a deciphered zero or leftover padding
    // would make the lengths differ.
    EXPECT_EQ(bytes, std::string(gbk));
}

TEST(ShellCipher, BadTextAndUnconvertibleTextFail)
{
    const LocaleGuard western("C");
    QString out = "kept";
    // In turn: nothing at all, a single byte, text that is not hexadecimal, and 48 valid digits
    // (24 bytes) that do not decipher.
    for (const char* bad : {"", "00", "not hexadecimal", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"})
        EXPECT_FALSE(DecryptStringWithPass(out, bad, "user1")) << bad;
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(EncryptStringWithPass(out, QString::fromUtf8("中文"), "user1")) << "code page 1252 cannot hold it";
    EXPECT_FALSE(EncryptStringWithPass(out, "text", QString::fromUtf8("用户"))) << "nor the pass phrase";
    // One variable goes through all these calls, so this check shows that no refused encryption
    // wrote to it either.
    EXPECT_EQ(out, "kept");
}

TEST(ShellCipher, SealFiles)
{
    const QString seal = qEnvironmentVariable("TOVIFAX_HOME") + "/finance.ksb";
    // The third byte is zero: code that took the picture for text would keep only "BM".
    unsigned char picture[] = {'B', 'M', 0, 1, 2, 0xFF, 0};
    BadgeFile_s record;
    const char digest[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";
    record.PwdLen = int(std::strlen(digest));
    std::memcpy(record.Password, digest, std::strlen(digest));
    record.DataLen = int(sizeof picture);
    // The record points at the local array, which must therefore outlive the WriteFile call.
    record.Data = picture;
    ASSERT_TRUE(CBadgeFile().WriteFile(seal, record));

    EXPECT_EQ(GetBadgeFilePassword(seal), digest);
    QString password = "stale";
    const QString image = ExtractBadgeImage(seal, password);
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(password, digest);
    EXPECT_TRUE(image.startsWith(GetPrivateTempDir() + "/"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char*>(picture), sizeof picture));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &st), 0);
    // The extracted picture is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString missing = seal + ".missing";
    EXPECT_EQ(GetBadgeFilePassword(missing), "");
    password = "kept";
    EXPECT_EQ(ExtractBadgeImage(missing, password), "");
    EXPECT_EQ(password, "kept");
    // The cipher text is hexadecimal: two digits turned into others always change it (writing a
    // fixed "00" left it as it was whenever those two digits were zeros already).
    QFile damaged(seal);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(10);
    QByteArray digits = damaged.read(2);
    ASSERT_EQ(digits.size(), 2);
    // A "0A" becomes "10" and a "00" becomes "11": the length and the hexadecimal form stay valid,
    // only the content is wrong.
    for (char& digit : digits)
        digit = digit == '0' ? '1' : '0';
    // Reading moved the position on by two, so it goes back to overwrite the same digits.
    damaged.seek(10);
    damaged.write(digits);
    damaged.close();
    EXPECT_EQ(ExtractBadgeImage(seal, password), "");
    EXPECT_EQ(password, "kept");
}

// A stored file deciphers with the logged-on user's id into a new private temporary file; a file
// that is missing, plain or enciphered for someone else leaves nothing behind.
TEST(ShellCipher, StoredFilesDecipherIntoThePrivateTemporaryFolder)
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("reader");
    CServer::SetUserInfo(user, false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = QByteArray("II*\0 fax page bytes ") + QByteArray(5000, '\x33');
    // Writes the same content for each case and enciphers it in place unless the pass phrase is
    // empty. It uses EXPECT because a fatal assertion cannot stand in a function that returns a
    // value.
    const auto write = [&dir, &plain](const QString& name, const QString& passphrase) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plain);
        file.close();
        if (!passphrase.isEmpty()) {
            EXPECT_TRUE(EncryptFile(path, passphrase));
        }
        return path;
    };
    const QString stored = write(QStringLiteral("stored.tif"), QStringLiteral("reader"));
    // Taken before the successful call, so the copy made by that call must be removed before the
    // failures are compared with this list.
    const QStringList before = QDir(GetPrivateTempDir()).entryList(QDir::Files);
    const QString copy = DecipherStoredFile(stored, QStringLiteral(".tif"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(GetPrivateTempDir() + "/"));
    EXPECT_TRUE(copy.endsWith(".tif"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), plain);
    file.close();
    QFile::remove(copy);

    const QString failing[] = {dir.filePath(QStringLiteral("missing.tif")), write(QStringLiteral("plain.tif"), QString()),
                               write(QStringLiteral("other.tif"), QStringLiteral("someone"))};
    for (const QString& path : failing) {
        EXPECT_EQ(DecipherStoredFile(path, QString()), QString()) << path.toStdString();
        EXPECT_EQ(QDir(GetPrivateTempDir()).entryList(QDir::Files), before) << path.toStdString();
    }
    // The user information is static and would otherwise reach later tests in the same process.
    CServer::SetUserInfo(UserInfo_s(), false);
}

} // namespace
