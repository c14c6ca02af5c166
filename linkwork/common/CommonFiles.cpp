/*
 * Splits and checks paths, creates folders, copies files and makes uniquely named ones. Copying,
 * also when asked for as ReplaceFileData, runs through CopyFileData, which writes to a
 * CheckedSaveFile and succeeds only if its commit does. New names come from GetTimeFileName and
 * are claimed on disk by CreateTimeStampFileIn; CreateTimeStampFile supplies the private temporary
 * folder for it.
 */
#include "CommonFiles.h"

#include "CheckedSaveFile.h"
#include "CommonPaths.h"
#include "SystemReason.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

qsizetype lastSeparator(const QString& path)
{
    // Without a separator this is -1, and GetFileName then takes the path from index 0, which is
    // all of it.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString GetFileName(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString GetFileExt(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

bool IsPathExist(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A path with a closing separator counts as absent, except the root itself.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path == QLatin1String("/");
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void ToForwardSlashes(QString& text)
{
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Changes the caller's path to forward slashes. The result is true only when the last folder was
// newly made, so it is false for one that was already there.
bool CreateDirs(QString& path)
{
    if (path.isEmpty())
        return false;
    ToForwardSlashes(path);
    QString walk = path;
    // The closing slash lets the loop handle the last name like the others: "a/b" becomes "a/b/"
    // and yields the prefixes "a" and "a/b".
    if (!walk.endsWith(QLatin1Char('/')))
        walk += QLatin1Char('/');
    bool createdLast = false;
    for (qsizetype i = 0; i < walk.size(); i++) {
        if (walk.at(i) != QLatin1Char('/'))
            continue;
        const QString prefix = walk.left(i);
        // The root ("" before the first '/') and folders that exist simply fail here.
        createdLast = !prefix.isEmpty() && ::mkdir(QFile::encodeName(prefix).constData(), 0777) == 0;
    }
    return createdLast;
}

bool IsSameFile(const QString& a, const QString& b)
{
    struct stat aStat, bStat;
    // Device and inode together identify a file, so two spellings or links of one file match; if
    // either stat fails the answer is false.
    return ::stat(QFile::encodeName(a).constData(), &aStat) == 0 && ::stat(QFile::encodeName(b).constData(), &bStat) == 0
           && aStat.st_dev == bStat.st_dev && aStat.st_ino == bStat.st_ino;
}

// The reason may be null, and it stays untouched when a name is empty.
bool CopyFileData(const QString& target, const QString& source, QString* reason)
{
    if (target.isEmpty() || source.isEmpty())
        return false;
    if (IsSameFile(target, source))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = FileReason(in);
        return false;
    }
    CheckedSaveFile out(target);
    if (!out.open()) {
        if (reason)
            *reason = FileReason(out.errorString());
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancel();
            if (reason)
                *reason = FileReason(in);
            return false;
        }
        if (got == 0)
            break;
        // A failed write only ends the loop; the commit below has to report it, since nothing here
        // remembers it.
        if (!out.write(buffer, got))
            break;
    }
    if (out.commit())
        return true;
    if (reason)
        *reason = FileReason(out.errorString());
    return false;
}

QString GetTimeFileName()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::asprintf("%4d%02d%02d%02d%02d%02d--%d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), int(QRandomGenerator::global()->bounded(32768)));
}

QString CreateTimeStampFileIn(const QString& folder, const QString& extension)
{
    if (folder.isEmpty())
        return QString();
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Names repeat only within one second; a few hundred draws outlast any burst of callers.
    for (int attempt = 0; attempt < 500; attempt++) {
        const QString path = prefix + GetTimeFileName() + extension;
        // O_EXCL makes the test and the creation one step, so two callers drawing the same name
        // cannot both get it. The empty file stays behind to hold the name.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another draw; an error such as a missing folder would just
        // repeat.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

QString CreateTimeStampFile(const QString& extension)
{
    const QString dir = GetPrivateTempDir();
    return dir.isEmpty() ? QString() : CreateTimeStampFileIn(dir, extension);
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused.
    return name.toUtf8().size() <= 255;
}

bool ReplaceFileData(const QString& target, const QString& source, QString* reason)
{
    return CopyFileData(target, source, reason);
}
