// Arbitrary bytes as the journal of an interrupted update, found in a program folder by the
// recovery that every update program and the client run as they start (CUpdateJournal's
// Recover). Before each input the program folder holds an update stopped halfway: a replaced
// program with its original aside, a new file in place, a new folder, the staging folder, and a
// folder beside the program folder that no journal may reach. Whatever the journal says, nothing
// outside the program folder changes; a recovery that says it is done leaves no journal behind,
// and one that is not names what it could not put back. Any crash or leak is a finding.
#include "CUpdateJournal.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString g_root;

void Write(const QString& path, const QByteArray& bytes)
{
    check(QDir().mkpath(QFileInfo(path).path()));
    WriteFuzzFile(path, bytes);
}

// Every entry under the folder with its content (folders as "/").
QMap<QString, QByteArray> Contents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        contents.insert(path, it.fileInfo().isDir() ? QByteArray("/")
                                                    : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?")));
    }
    return contents;
}

QString Program(const QString& relative)
{
    return g_root + QStringLiteral("/program/") + relative;
}

// The program folder of an update stopped after two of its steps, and the folder beside it.
void MakeFolders()
{
    QDir(g_root + QStringLiteral("/program")).removeRecursively();
    Write(Program(QStringLiteral("ToviFaxC")), "new program");
    Write(Program(QStringLiteral(".replaced-AAAAAA/ToviFaxC")), "old program");
    Write(Program(QStringLiteral("Languages/zh_CN.tsv")), "old language");
    Write(Program(QStringLiteral("sub/new.txt")), "new file");
    Write(Program(QStringLiteral(".update-AAAAAA/Languages/zh_CN.tsv")), "new language");
    Write(g_root + QStringLiteral("/outside/keep.txt"), "not the program's");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of the run's own, removed when the run ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-journal-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    g_root = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFolders();
    const QMap<QString, QByteArray> outside = Contents(g_root + QStringLiteral("/outside"));
    const QString journal = Program(CUpdateJournal::JournalName());
    Write(journal, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const CUpdateJournal::Outcome outcome = CUpdateJournal::RecoverProgramDir(g_root + QStringLiteral("/program"));
    check(Contents(g_root + QStringLiteral("/outside")) == outside);
    check(QDir(g_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 2);
    if (outcome.ok)
        check(!QFileInfo::exists(journal));
    else
        check(!outcome.notRestored.isEmpty());
    return 0;
}
