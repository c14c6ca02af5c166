/*
 * Builds the client's own folder paths, moves and lists files, and looks up the running account.
 * The folder getters only compose text and create nothing themselves.
 */
#include "ShellFiles.h"

#include "CHeldFolder.h"
#include "CommonFiles.h"
#include "CommonPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>
#include <vector>

QString GetLanguagesDir()
{
    return GetModuleDir() + QStringLiteral("/Languages/");
}

QString GetFaxPicDir()
{
    const QString temp = GetPrivateTempDir();
    // Without the empty check the result would be "/FaxPic/", a folder at the root of the file
    // system.
    return temp.isEmpty() ? QString() : temp + QStringLiteral("/FaxPic/");
}

void RemoveTempFiles()
{
    CHeldFolder::RemoveUnheld(GetPrivateTempDir());
}

bool MoveFileData(const QString& target, const QString& source)
{
    // This test must come first: replacing a file with itself and then removing the source would
    // delete the only copy.
    if (IsSameFile(target, source))
        return true;
    // The source goes only after the copy has succeeded. If its removal fails, the result is false
    // although target already holds the new bytes.
    return ReplaceFileData(target, source) && QFile::remove(source);
}

void ListFolderFiles(const QString& folder, QStringList& files, const QString& pattern, bool recurse)
{
    if (folder.isEmpty())
        return;
    QString base = folder;
    // Stops at one character so that "/" stays the root; the prefix below then adds no second
    // slash to it.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    // Hidden brings in names starting with a dot, and System brings in broken links and special
    // files, which Qt otherwise leaves out.
    const QStringList names = QDir(base).entryList({filter}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                 | QDir::System,
                                                   QDir::Name);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    for (const QString& name : names) {
        const QString path = prefix + name;
        const QFileInfo info(path);
        // Sub-folders have passed the name filter too, so with "*.tif" a folder called "pages" is
        // never entered. Skipping links keeps a link to a parent folder from recursing without
        // end.
        if (recurse && info.isDir() && !info.isSymLink())
            ListFolderFiles(path, files, pattern, recurse);
        else
            files.append(path);
    }
}

QString StripExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}

bool GetCurrentAccountName(QString& name, QString& domain)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the account has no entry, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    name = QString::fromLocal8Bit(found->pw_name);
    // A local account belongs to its machine, as the machine's name stands for the domain of a
    // local account elsewhere.
    domain = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    return true;
}
