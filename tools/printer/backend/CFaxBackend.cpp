/*
 * Serves as a CUPS backend that turns a print job into a fax TIFF in a folder owned by the job's
 * user. Run either prints the discovery line or hands the job to PrintJob, which settles the
 * account, opens the document and prepares the folder with the rights it was started with. Only
 * then does it become the user, so copying, conversion and the final link happen with the user's
 * rights. Moving that switch earlier would take away the rights needed to read the spool file and
 * to give a new folder to its owner.
 */
#include "CFaxBackend.h"

#include "CDocshift.h"
#include "CSpoolprefs.h"
#include "CommonFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrinterName[] = "ToviPrinter";
// How long one conversion may take before Ghostscript is killed; an installation (or a test) can
// set another number of seconds in TOVIFAX_PRINTER_TIME_LIMIT.
constexpr int kDefaultTimeLimitSeconds = 300;

// CUPS reads a backend's stderr line by line and takes the word before the first colon as the
// message level.
void Message(const char* level, const QString& text)
{
    std::fprintf(stderr, "%s: tovifax: %s\n", level, text.toLocal8Bit().constData());
}

// An unset, non-numeric, overflowing, zero or negative value falls back to 300 seconds.
int TimeLimitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariable("TOVIFAX_PRINTER_TIME_LIMIT").toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultTimeLimitSeconds;
}

// The name becomes a single path component below the image folder; ".." or "a/b" would lead to a
// different place.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

const char* CFaxBackend::DiscoveryLine()
{
    return "direct tovifax:/ \"ToviFax Fax Printer\" \"ToviPrinter\"";
}

int CFaxBackend::Run(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1) {
        std::printf("%s\n", DiscoveryLine());
        return BackendOk;
    }
    // The count includes the program name: six means the document comes on standard input, seven
    // adds its file name as arguments[6].
    if (arguments.size() != 6 && arguments.size() != 7) {
        std::fprintf(stderr, "Usage: tovifax job-id user title copies options [file]\n");
        return BackendFailed;
    }
    return PrintJob(arguments);
}

int CFaxBackend::PrintJob(const std::vector<std::string>& arguments)
{
    const std::string& requested = arguments[2];
    const passwd* account = getpwnam(requested.c_str());
    if (!account || !IsPlainName(account->pw_name)) {
        Message("ERROR", QStringLiteral("the job's user is no local account; the job is refused"));
        return BackendCancel;
    }
    // Copied out at once, because getpwnam returns static storage that a later account lookup may
    // overwrite.
    const std::string name = account->pw_name;
    const std::string home = account->pw_dir ? account->pw_dir : "/";
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    const bool asRoot = geteuid() == 0;
    // Tested by number, so a second account name with uid 0 is refused too.
    if (uid == 0) {
        Message("ERROR", QStringLiteral("jobs of root are refused"));
        return BackendCancel;
    }
    if (!asRoot && uid != geteuid()) {
        Message("ERROR", QStringLiteral("only the jobs of the user running the backend are served"));
        return BackendCancel;
    }

    // The document is opened with the rights CUPS gave: its spool file is root's.
    int input = 0;
    // Without a file argument input stays 0, standard input, which is also why the close further
    // down skips 0.
    if (arguments.size() == 7) {
        input = ::open(arguments[6].c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            Message("ERROR", QStringLiteral("cannot open the document"));
            return BackendFailed;
        }
    }
    const CSpoolprefs prefs(QString::fromLatin1(kPrinterName));
    const QString imageFolder = prefs.GetImageFilePath();
    if (imageFolder.isEmpty() || !QDir::isAbsolutePath(imageFolder)) {
        Message("ERROR", QStringLiteral("the printer's settings (%1) name no absolute image folder").arg(prefs.FileName()));
        return BackendFailed;
    }
    // Must come before BecomeUser: creating folders under the image folder and changing their
    // owner may need root.
    const QString folder = UserFolder(imageFolder, QFile::decodeName(name.c_str()), uid, gid);
    if (folder.isEmpty()) {
        Message("ERROR", QStringLiteral("the user's printer folder under %1 cannot be used").arg(imageFolder));
        return BackendFailed;
    }
    if (asRoot && !BecomeUser(name, uid, gid, home)) {
        Message("ERROR", QStringLiteral("cannot become the job's user"));
        return BackendFailed;
    }
    ::umask(077);

    // The work folder lies beside the result, hidden from the client's watch.
    QTemporaryDir work(folder + QStringLiteral("/.job-XXXXXX"));
    // From here on, each return deletes the work folder with the copied document and fax.tif in
    // it.
    if (!work.isValid()) {
        Message("ERROR", QStringLiteral("cannot make a work folder in %1").arg(folder));
        return BackendFailed;
    }
    // The descriptor opened earlier still reads the spool file, though the user may have no right
    // to open it by name. The copy gives the converter a path the user can read.
    const QString document = CopyDocument(input, work.path());
    if (input != 0)
        ::close(input);
    if (document.isEmpty()) {
        Message("ERROR", QStringLiteral("the document is neither PDF nor PostScript; the job is refused"));
        return BackendCancel;
    }
    CDocshift agent;
    if (agent.InitAgent(QString::fromLatin1(kPrinterName), TimeLimitSeconds(), false) != 0) {
        Message("ERROR", QStringLiteral("Ghostscript is not installed"));
        return BackendFailed;
    }
    agent.SetPageFormat(IsFine(arguments[5], prefs.GetResolution()), true);
    const QString fax = work.filePath(QStringLiteral("fax.tif"));
    if (agent.ConvertDoc(document, fax) != CDocshift::Converted) {
        Message("ERROR", QStringLiteral("the document could not be made into fax pages"));
        return BackendFailed;
    }
    // The finished file takes a time-stamped name no other file has: link(2) never replaces one.
    const QByteArray from = QFile::encodeName(fax);
    // The link works because the work folder is on the same file system as the target, and the
    // data outlives the work folder's removal through its second name. A taken name leads to
    // another try, up to 500; a different error ends the loop at once.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const QString target = folder + QLatin1Char('/') + GetTimeFileName() + QStringLiteral(".tif");
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
            Message("INFO", QStringLiteral("the fax pages are in %1").arg(target));
            return BackendOk;
        }
        if (errno != EEXIST)
            break;
    }
    Message("ERROR", QStringLiteral("cannot put the fax pages into %1").arg(folder));
    return BackendFailed;
}

// Returns the folder's path, or an empty string if it cannot be made or belongs to somebody else.
QString CFaxBackend::UserFolder(const QString& imageFolder, const QString& userName, uid_t uid, gid_t gid)
{
    // Folders made above the users' own ones let every user pass to theirs (CUPS starts its
    // backends with a narrow mask).
    const mode_t mask = ::umask(022);
    const bool parents = QDir().mkpath(imageFolder);
    ::umask(mask);
    if (!parents)
        return QString();
    const QString folder = QDir::cleanPath(imageFolder) + QLatin1Char('/') + userName;
    const QByteArray path = QFile::encodeName(folder);
    // Remembers whether this call made the folder, since only then may its owner be changed;
    // EEXIST goes on to the checks below.
    const bool made = ::mkdir(path.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        return QString();
    // Opened without following a link: a link planted in a shared image folder leads nowhere.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat info {};
    // Checks and changes go through the descriptor, so they concern the same folder even if the
    // path is renamed meanwhile.
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    // Root gives a folder it made to the user; one that was there already must be the user's.
    if (ok && made && geteuid() == 0)
        ok = ::fchown(fd, uid, gid) == 0 && ::fstat(fd, &info) == 0;
    // The second fstat above matters here: without it a folder just given to uid 1000 would still
    // show root as owner and fail. An existing folder is also narrowed to mode 0700.
    ok = ok && info.st_uid == uid && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok ? folder : QString();
}

bool CFaxBackend::BecomeUser(const std::string& name, uid_t uid, gid_t gid, const std::string& home)
{
    // Groups go first, because after setuid the process no longer has the right to change them.
    if (::initgroups(name.c_str(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    // For good: root cannot be had back.
    if (::setuid(0) == 0 || ::getuid() != uid || ::geteuid() != uid || ::getegid() != gid)
        return false;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("USER", name.c_str(), 1);
    ::setenv("LOGNAME", name.c_str(), 1);
    return true;
}

// Returns the copy's path, or an empty string for an unknown kind, empty input or a failed read or
// write.
QString CFaxBackend::CopyDocument(int fd, const QString& work)
{
    QByteArray head;
    char buffer[65536];
    ssize_t got = 0;
    // Enough of the start to tell the kind.
    while (head.size() < 5 && (got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QString();
        }
        // A pipe may deliver "%PD" and then "F-1.7", so reading goes on until five bytes are there
        // or the input ends.
        head.append(buffer, int(got));
    }
    QString name;
    if (head.startsWith("%PDF-"))
        name = QStringLiteral("job.pdf");
    else if (head.startsWith("%!"))
        name = QStringLiteral("job.ps");
    else
        return QString();
    QFile file(work + QLatin1Char('/') + name);
    // The bytes read for the test are written first, as a pipe cannot be rewound to fetch them
    // again.
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return QString();
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QString();
        }
        if (file.write(buffer, got) != got)
            return QString();
    }
    // QFile buffers its writes, so a full disk may show only at this flush.
    return file.flush() ? file.fileName() : QString();
}

// The first matching word decides and outranks the printer's setting. With "copies=2
// Resolution=204x98dpi" the result is false even if settingResolution is 1; without a match, a
// nonzero setting means fine.
bool CFaxBackend::IsFine(const std::string& options, int settingResolution)
{
    std::istringstream words(options);
    std::string word;
    while (words >> word) {
        if (word == "Resolution=204x196dpi")
            return true;
        if (word == "Resolution=204x98dpi")
            return false;
    }
    return settingResolution != 0;
}
