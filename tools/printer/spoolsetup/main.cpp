// Spoolsetup: installs the virtual printer "ToviPrinter" into CUPS.
//   Spoolsetup <launch token> [<root>]
// The launch token is the number of days since 1970-01-01 in UTC; the set-up computes it, and
// today's and yesterday's pass (a set-up started just before midnight). With a passing token the
// backend tovifax (mode 0700: CUPS runs it as root, and it becomes the job's user) and the PPD,
// both found beside this program, go into CUPS's folders under root ("/" when not given; a
// packaging or test folder otherwise), and the queue is added with lpadmin: local, not shared,
// enabled. A file already in place with the same bytes and mode is left alone, so a second run
// changes nothing. The folders it had to make are named in ".folders-made" beside the PPD (as
// they are on the installed system, each before the folder it lies in), so that the undo takes
// them away and no folder that was there before. lpadmin needs the CUPS daemon running. It ends with 0 when every step was done;
// a step that failed ends it with 1 and one line on the standard error saying what failed (with
// lpadmin's own last words when lpadmin failed), so that a set-up never takes a printer that was
// not added for one that was.
#include "SharedDirs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const char kPrinterName[] = "ToviPrinter";
const char kBackendName[] = "tovifax";
const char kPpdName[] = "ToviPrinter.ppd";
// CUPS passes over the names in its PPD folders that begin with a dot.
const char kMadeName[] = ".folders-made";
constexpr int kLpadminTimeLimitMs = 60000;

bool IsTokenValid(int32_t token)
{
    const int64_t today = int64_t(std::time(nullptr)) / 86400;
    return token == today || token == today - 1;
}

// Puts a copy of source at target with the given mode: written beside it and renamed into place.
// An identical file is left as it is. The folders made for it are appended to made.
bool InstallFile(const QString& source, const QString& target, QFileDevice::Permissions mode, QStringList& made,
                 QString& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The owner's, group's and others' bits only: the "user" bits depend on who runs this.
    const QFileDevice::Permissions modeBits(0x7077);
    QFile current(target);
    if (QFileInfo(target).isFile() && (QFileInfo(target).permissions() & modeBits) == mode
        && current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    // CUPS's folders, on a machine where they are missing: every account may read them (the PPD
    // folder is listed by CUPS's helpers, which do not all run as root).
    if (!CreateSharedDirs(QFileInfo(target).absolutePath(), &error, &made))
        return false;
    QTemporaryFile out(target + QStringLiteral(".XXXXXX"));
    if (!out.open() || out.write(bytes) != bytes.size() || !out.flush() || !out.setPermissions(mode)
        || std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

// Names the folders made (in the order made, under root) in the record, after those an earlier
// run named: a folder made later may lie in one made before, never the other way round, so the
// newest go first and each folder comes before the one it lies in.
bool RecordMadeFolders(const QString& root, const QStringList& made, const QString& record, QString& error)
{
    QStringList named;
    QFile earlier(record);
    if (earlier.open(QIODevice::ReadOnly))
        named = QString::fromUtf8(earlier.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList folders;
    for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
        folders << QLatin1Char('/') + QDir(root).relativeFilePath(*folder);
    for (const QString& folder : named)
        if (!folders.contains(folder))
            folders << folder;
    if (earlier.isOpen() && folders == named)
        return true;
    QSaveFile out(record);
    const QByteArray text = folders.isEmpty() ? QByteArray() : (folders.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                               | QFileDevice::ReadOther)
        || !out.commit()) {
        error = QStringLiteral("cannot write %1").arg(record);
        return false;
    }
    return true;
}

bool AddQueue(const QString& ppd, QString& error)
{
    QProcess lpadmin;
    // Its words (a warning, a reason) join the one line of a failure, never more.
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    lpadmin.start(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), QString::fromLatin1(kPrinterName), QStringLiteral("-E"), QStringLiteral("-v"),
                   QString::fromLatin1(kBackendName) + QStringLiteral(":/"), QStringLiteral("-P"), ppd,
                   QStringLiteral("-o"), QStringLiteral("printer-is-shared=false"), QStringLiteral("-o"),
                   QStringLiteral("printer-error-policy=abort-job")});
    if (!lpadmin.waitForStarted()) {
        error = QStringLiteral("cannot start lpadmin");
        return false;
    }
    if (!lpadmin.waitForFinished(kLpadminTimeLimitMs)) {
        lpadmin.kill();
        lpadmin.waitForFinished();
        error = QStringLiteral("lpadmin did not end in time");
        return false;
    }
    if (lpadmin.exitStatus() != QProcess::NormalExit || lpadmin.exitCode() != 0) {
        error = QStringLiteral("lpadmin failed with %1").arg(lpadmin.exitCode());
        const QStringList said = QString::fromLocal8Bit(lpadmin.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!said.isEmpty())
            error += QStringLiteral(": ") + said.last().trimmed();
        return false;
    }
    return true;
}

QString Install(int argc, char** argv)
{
    // The C library's reading of a number: leading blanks, a sign, digits up to the first other
    // character. The token is 32 bits wide: a number beyond that is no token (never wrapped).
    const long token = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (token < INT32_MIN || token > INT32_MAX || !IsTokenValid(int32_t(token)))
        return QStringLiteral("the launch token is not valid");
    const QString root = argc > 2 ? QFile::decodeName(argv[2]) : QStringLiteral("/");
    const QDir here(QCoreApplication::applicationDirPath());
    const QString backend = QDir::cleanPath(root + QStringLiteral("/usr/lib/cups/backend/") + QLatin1String(kBackendName));
    const QString ppd = QDir::cleanPath(root + QStringLiteral("/usr/share/ppd/tovifax/") + QLatin1String(kPpdName));
    QString error;
    QStringList made;
    const bool installed =
        InstallFile(here.filePath(QLatin1String(kBackendName)), backend,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner, made, error)
        && InstallFile(here.filePath(QLatin1String(kPpdName)), ppd,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                       made, error);
    // Named also when a step failed, as long as there is the PPD's folder to name them in: the
    // undo takes away what was made.
    const QString record = QFileInfo(ppd).dir().filePath(QLatin1String(kMadeName));
    QString recordError;
    const bool recorded = !QFileInfo(ppd).dir().exists() || RecordMadeFolders(root, made, record, recordError);
    if (!installed)
        return error;
    if (!recorded)
        return recordError;
    if (!AddQueue(ppd, error))
        return error;
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString error = Install(argc, argv);
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "Spoolsetup: %s\n", error.toLocal8Bit().constData());
    return 1;
}
