/*
 * Builds, copies and describes folders as sorted lists of text, and sets the environment that
 * makes later child programs fail on purpose. Tree is the base: Snapshot and Copy walk its names
 * and tell folders by the trailing slash, and Programs filters a Snapshot. SetFault changes this
 * process's own environment, which children started afterwards inherit, until ClearFault removes
 * it.
 */
#include "TestProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TestProgramFolder {

QStringList Tree(const QString& folder)
{
    QStringList names;
    // Hidden is needed for names that begin with a dot, such as those Programs filters out.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // The iterator promises no order; sorting makes lists of equal folders equal.
    names.sort();
    return names;
}

QStringList Snapshot(const QString& folder, const QStringList& skip)
{
    QStringList entries;
    for (const QString& name : Tree(folder)) {
        if (skip.contains(name))
            continue;
        QFile file(folder + QLatin1Char('/') + name);
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        // Folders carry the execute bit too, as the right to enter them, so they are left out. A
        // runnable file gives "run*=content", a folder "data/=".
        const bool program = QFileInfo(file).isExecutable() && !isFolder;
        entries << name + (program ? QStringLiteral("*=") : QStringLiteral("="))
                       + (isFolder || !file.open(QIODevice::ReadOnly) ? QString() : QString::fromUtf8(file.readAll()));
    }
    return entries;
}

QStringList Programs(const QString& folder, const QStringList& skip)
{
    QStringList entries = Snapshot(folder, skip);
    entries.removeIf([](const QString& entry) {
        // Entries begin with the relative path, so this matches only names at the top of the
        // folder; "bin/.update" stays.
        return entry.startsWith(QLatin1String(".update")) || entry.startsWith(QLatin1String(".replaced-"));
    });
    return entries;
}

bool Copy(const QString& from, const QString& to)
{
    bool ok = QDir().mkpath(to);
    for (const QString& name : Tree(from)) {
        const QString target = to + QLatin1Char('/') + name;
        // The flag comes last in each condition, so copying goes on after a failure and the result
        // still reports it. QFile::copy does not overwrite, so an existing target file counts as a
        // failure.
        if (name.endsWith(QLatin1Char('/')))
            ok = QDir().mkpath(target) && ok;
        else
            ok = QDir().mkpath(QFileInfo(target).path()) && QFile::copy(from + QLatin1Char('/') + name, target) && ok;
    }
    return ok;
}

bool Write(const QString& path, const QByteArray& content, bool program)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // Sets the mode outright, 0755 for a program and 0644 otherwise, whatever the umask gave the
    // new file.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                               | (program ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther : QFileDevice::Permissions()));
}

void SetFault(const char* fault, long at, const QString& folder, const QString& countFile)
{
    // The loader reads this when a program starts, so the process calling SetFault is not affected
    // itself.
    qputenv("LD_PRELOAD", TOVIFAX_FAULTS_MODULE);
    qputenv("TOVIFAX_FAULT", fault);
    qputenv("TOVIFAX_FAULT_AT", QByteArray::number(at));
    qputenv("TOVIFAX_FAULT_DIR", QFile::encodeName(folder));
    if (!countFile.isEmpty())
        qputenv("TOVIFAX_FAULT_COUNT", QFile::encodeName(countFile));
}

void ClearFault()
{
    for (const char* name : {"LD_PRELOAD", "TOVIFAX_FAULT", "TOVIFAX_FAULT_AT", "TOVIFAX_FAULT_DIR", "TOVIFAX_FAULT_COUNT"})
        qunsetenv(name);
}

long ReadCount(const QString& countFile)
{
    QFile file(countFile);
    // Text that is not a number also gives 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLong() : 0;
}

} // namespace TestProgramFolder
