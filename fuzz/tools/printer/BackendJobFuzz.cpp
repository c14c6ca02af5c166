// Arbitrary job arguments and documents for the virtual printer's backend (CFaxBackend::Run, as
// CUPS starts it), in the fuzzer's own process. The input gives the number of arguments and each
// of them (FuzzedDataProvider strings), then the document. Two bits ahead of them choose whether
// the job's user is the account the backend serves (which a fuzzer could not guess) and whether
// a seventh argument names the document's file (else it comes on the standard input); a named
// file is always the document or a missing file of the run, never a path from the input.
//
// The backend serves the jobs of one account: run by root, "nobody", as which each input runs
// (its real and effective ids, root kept as the saved one and taken back after each input, so
// that the backend never becomes that user for good and the fuzzer keeps its rights); run by
// anyone else, that user. Ghostscript is a script that writes its arguments down and fails, so
// that no job ever makes fax pages. Run as root, give an -artifact_prefix that "nobody" may write
// in: a finding inside the backend is written as that account.
//
// No arguments but the program's name: the discovery line. Any count but 6 or 7: failed. A user
// that is not the account served: refused. A missing document: failed; one that is neither PDF
// nor PostScript: refused. Any other job runs Ghostscript at 196 lines an inch exactly when the
// job's first Resolution option asks for 204x196dpi or, without one, the settings ask for fine
// lines, and fails with it. Nothing is left in the user's printer folder, and nothing appears
// elsewhere. Run it with -close_fd_mask=3: the backend writes a line for every job.
#include "CFaxBackend.h"
#include "CSpoolprefs.h"
#include "FuzzCheck.h"
#include "FuzzProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QTemporaryDir* g_run = nullptr;
std::string g_account;
uid_t g_uid = 0;
gid_t g_gid = 0;
bool g_asRoot = false;
QString g_args;     // what the stand-in for Ghostscript wrote
QString g_document; // the job's document
QString g_images;   // the printer's image folder

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

// The job's own word on its lines; -1 without a Resolution option.
int JobAsksFine(const std::string& options)
{
    std::istringstream words(options);
    std::string word;
    while (words >> word) {
        if (word == "Resolution=204x196dpi")
            return 1;
        if (word == "Resolution=204x98dpi")
            return 0;
    }
    return -1;
}

// Everything below the run's folder, relative, but the files this target writes itself.
QStringList Tree()
{
    QStringList names;
    QDirIterator it(g_run->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(g_run->path()).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzProcess(argc, argv);
    g_asRoot = ::geteuid() == 0;
    const passwd* account = g_asRoot ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    check(account != nullptr);
    g_account = account->pw_name;
    g_uid = account->pw_uid;
    g_gid = account->pw_gid;

    static QTemporaryDir run;
    g_run = &run;
    check(g_run->isValid());
    const QString bin = g_run->filePath(QStringLiteral("bin"));
    const QString etc = g_run->filePath(QStringLiteral("etc"));
    check(QDir().mkpath(bin) && QDir().mkpath(etc) && QDir().mkpath(g_run->filePath(QStringLiteral("tmp"))));
    g_args = g_run->filePath(QStringLiteral("tmp/gs-args"));
    g_document = g_run->filePath(QStringLiteral("tmp/document"));
    g_images = g_run->filePath(QStringLiteral("images"));
    const QString gs = bin + QStringLiteral("/gs");
    Write(gs, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(g_args) + "'\nexit 1\n");
    check(QFile::setPermissions(gs, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    qputenv("TOVIFAX_SYSCONFDIR", QFile::encodeName(etc));
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    qputenv("TMPDIR", QFile::encodeName(g_run->filePath(QStringLiteral("tmp"))));
    CSpoolprefs prefs(QStringLiteral("ToviPrinter"));
    prefs.SetResolution(1);
    prefs.SetImageFilePath(g_images);
    check(prefs.Save());
    check(QFile::setPermissions(prefs.FileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // The account served reaches everything of the run but the settings, which stay root's as
    // an installation's do.
    for (const QString& path : {g_run->path(), bin, g_run->filePath(QStringLiteral("tmp"))})
        check(::chown(QFile::encodeName(path).constData(), g_uid, g_gid) == 0 || !g_asRoot);
    check(QFile::setPermissions(g_run->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                   | QFile::ExeOther));
    check(QFile::setPermissions(etc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                         | QFile::ExeOther));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const uint8_t flags = input.ConsumeIntegral<uint8_t>();
    const int count = input.ConsumeIntegralInRange<int>(1, 8);
    std::vector<std::string> arguments{"tovifax"};
    for (int i = 1; i < count; ++i)
        arguments.push_back(input.ConsumeRandomLengthString(64));
    const std::string document = input.ConsumeRemainingBytesAsString();
    const bool ownUser = flags & 1;
    const bool namedDocument = flags & 2;
    if (count > 2 && ownUser)
        arguments[2] = g_account;
    if (count == 7)
        arguments[6] =
            QFile::encodeName(namedDocument ? g_document : g_run->filePath(QStringLiteral("tmp/missing"))).toStdString();
    Write(g_document, QByteArray(document.data(), qsizetype(document.size())));
    ::chmod(QFile::encodeName(g_document).constData(), 0644);
    QFile::remove(g_args);
    const QStringList before = Tree();

    // The document on the standard input for the whole run; the fuzzer's own comes back after.
    const int savedInput = ::dup(0);
    const int documentInput = ::open(QFile::encodeName(g_document).constData(), O_RDONLY | O_CLOEXEC);
    check(savedInput >= 0 && documentInput >= 0 && ::dup2(documentInput, 0) == 0);
    ::close(documentInput);
    // The real and effective ids both, as when CUPS runs the backend as the user; root stays the
    // saved one, to be taken back.
    if (g_asRoot)
        check(::setresgid(g_gid, g_gid, 0) == 0 && ::setresuid(g_uid, g_uid, 0) == 0);
    const int code = CFaxBackend().Run(arguments);
    if (g_asRoot)
        check(::setresuid(0, 0, 0) == 0 && ::setresgid(0, 0, 0) == 0);
    check(::dup2(savedInput, 0) == 0);
    ::close(savedInput);

    int expected;
    bool ghostscript = false;
    const passwd* user = count > 2 ? ::getpwnam(arguments[2].c_str()) : nullptr;
    if (count == 1) {
        expected = CFaxBackend::BackendOk;
    } else if (count != 6 && count != 7) {
        expected = CFaxBackend::BackendFailed;
    } else if (!user || user->pw_uid != g_uid) {
        expected = CFaxBackend::BackendCancel;
    } else if (count == 7 && !namedDocument) {
        expected = CFaxBackend::BackendFailed;
    } else if (document.rfind("%PDF-", 0) != 0 && document.rfind("%!", 0) != 0) {
        expected = CFaxBackend::BackendCancel;
    } else {
        expected = CFaxBackend::BackendFailed;
        ghostscript = true;
    }
    check(code == expected);
    const QStringList ran = QString::fromLocal8Bit(ReadAll(g_args)).split(QLatin1Char('\n'));
    if (ghostscript) {
        const int asked = JobAsksFine(arguments[5]);
        const bool fine = asked < 0 ? true : asked == 1;
        check(ran.contains(fine ? QStringLiteral("-r204x196") : QStringLiteral("-r204x98")));
    } else {
        check(!QFile::exists(g_args));
    }
    // The user's printer folder may have been made; nothing is left in it, and nothing else
    // appeared.
    QFile::remove(g_args);
    QStringList after = Tree();
    after.removeAll(QStringLiteral("images"));
    after.removeAll(QStringLiteral("images/") + QString::fromStdString(g_account));
    QStringList earlier = before;
    earlier.removeAll(QStringLiteral("images"));
    earlier.removeAll(QStringLiteral("images/") + QString::fromStdString(g_account));
    check(after == earlier);
    return 0;
}
