#include "CUpdateJournal.h"

#include "StringTable.h"
#include "SystemReason.h"
#include "WriteAllBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The journal's form: a first line naming it, the staging and aside folders, one line per step
// in the order they run, the SHA-256 of every byte above as "digest <hex>", and a last line that
// says the journal is whole. Names are UTF-8 with every byte but letters, digits, "-._~" and '/'
// written as %XX, so that a name never breaks a line. The first form, without the digest, is
// still read: a journal left by the build before.
const QByteArray kHeader = "ToviFax update journal 2";
const QByteArray kHeaderUndigested = "ToviFax update journal 1";
const QByteArray kDigest = "digest ";
const QByteArray kEnd = "end";
const QLatin1String kStagingPrefix(".update-");
const QLatin1String kAsidePrefix(".replaced-");

QByteArray Encoded(const QString& name)
{
    return name.toUtf8().toPercentEncoding("/");
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Whether something is there, a link that leads nowhere included.
bool Exists(const QString& path)
{
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0;
}

// A name below the program folder: no empty, "." or ".." part, not absolute.
bool IsRelativeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// One folder of the program folder named by the prefix.
bool IsOwnFolderName(const QString& name, QLatin1String prefix)
{
    return name.size() > prefix.size() && name.startsWith(prefix) && !name.contains(QLatin1Char('/')) && IsRelativeName(name);
}

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

QString CUpdateJournal::JournalName()
{
    return QStringLiteral(".update.journal");
}

bool CUpdateJournal::IsOwnName(const QString& relative)
{
    const QString top = relative.section(QLatin1Char('/'), 0, 0);
    return top == JournalName() || top == JournalName() + QLatin1String(".new") || top.startsWith(kStagingPrefix)
        || top.startsWith(kAsidePrefix);
}

QString CUpdateJournal::NotRestoredText(QString text, const Outcome& outcome)
{
    QStringList values;
    if (!outcome.failed.isEmpty())
        values << outcome.failed;
    values << outcome.notRestored.join(QStringLiteral("、")) << outcome.originals;
    return FillText(text, values);
}

CUpdateJournal::CUpdateJournal(const QString& programDir, bool wait) : m_strProgramDir(QDir::cleanPath(programDir))
{
    m_lock = ::open(Native(m_strProgramDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock < 0) {
        m_lockError = errno;
        return;
    }
    int locked;
    do
        locked = ::flock(m_lock, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        m_lockError = errno;
        ::close(m_lock);
        m_lock = -1;
    }
}

QString CUpdateJournal::LockError() const
{
    return IsLocked() || IsHeldElsewhere() ? QString() : SystemReason(m_lockError);
}

CUpdateJournal::~CUpdateJournal()
{
    // Nothing of a staging that was never applied has moved: it goes whole.
    if (!m_bSettled) {
        QDir(Path(m_staging)).removeRecursively();
        QDir(Path(m_aside)).removeRecursively();
    }
    if (!m_work.isEmpty())
        QDir(Path(m_work)).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString CUpdateJournal::Path(const QString& relative) const
{
    return m_strProgramDir + QLatin1Char('/') + relative;
}

QString CUpdateJournal::StagingDir() const
{
    return Path(m_staging);
}

CUpdateJournal::Outcome CUpdateJournal::RecoverProgramDir(const QString& programDir)
{
    CUpdateJournal journal(programDir, false);
    return journal.Recover();
}

bool CUpdateJournal::Begin()
{
    if (!IsLocked() || !m_bSettled)
        return false;
    QByteArray staging = Native(Path(kStagingPrefix + QLatin1String("XXXXXX")));
    QByteArray aside = Native(Path(kAsidePrefix + QLatin1String("XXXXXX")));
    if (!::mkdtemp(staging.data()))
        return false;
    if (!::mkdtemp(aside.data())) {
        const int error = errno; // the reason, for the caller
        ::rmdir(staging.constData());
        errno = error;
        return false;
    }
    m_staging = QFileInfo(QFile::decodeName(staging)).fileName();
    m_aside = QFileInfo(QFile::decodeName(aside)).fileName();
    m_bSettled = false;
    return true;
}

QString CUpdateJournal::MakeWorkDir()
{
    if (!IsLocked() || !m_work.isEmpty())
        return QString();
    QByteArray work = Native(Path(kStagingPrefix + QLatin1String("XXXXXX")));
    if (!::mkdtemp(work.data()))
        return QString();
    m_work = QFileInfo(QFile::decodeName(work)).fileName();
    return Path(m_work);
}

bool CUpdateJournal::WriteJournal(const Journal& journal)
{
    static const char* const kinds[] = {"folder ", "replace ", "add "};
    QByteArray text = kHeader + '\n';
    text += "staging " + Encoded(journal.staging) + '\n';
    text += "aside " + Encoded(journal.aside) + '\n';
    for (const Step& step : journal.steps)
        text += kinds[step.kind] + Encoded(step.name) + '\n';
    text += kDigest + Digest(text) + '\n';
    text += kEnd + '\n';
    // Written under another name and renamed, so that a journal that is there is whole; synced
    // with its folder before anything moves.
    const QByteArray temporary = Native(Path(JournalName() + QLatin1String(".new")));
    const QByteArray final = Native(Path(JournalName()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAllBytes(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), final.constData()) == 0 && ::fsync(m_lock) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        ::unlink(final.constData());
    }
    return ok;
}

bool CUpdateJournal::ReadJournal(const QByteArray& text, Journal& journal)
{
    if (!text.endsWith('\n'))
        return false;
    QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.size() < 4 || lines.last() != kEnd)
        return false;
    if (lines.first() == kHeader) {
        // Whatever changed in the steps, a name or a kind, is a journal that no longer tells what
        // moved.
        const QByteArray& digest = lines[lines.size() - 2];
        const qsizetype stepsEnd = text.size() - kEnd.size() - 1 - digest.size() - 1;
        if (lines.size() < 5 || !digest.startsWith(kDigest) || digest.mid(kDigest.size()) != Digest(text.left(stepsEnd)))
            return false;
        lines.removeAt(lines.size() - 2);
    } else if (lines.first() != kHeaderUndigested) {
        return false;
    }
    journal = Journal();
    for (qsizetype i = 1; i < lines.size() - 1; i++) {
        const QByteArray& line = lines[i];
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return false;
        const QByteArray kind = line.left(space);
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(space + 1)));
        if (i == 1 && kind == "staging" && IsOwnFolderName(name, kStagingPrefix))
            journal.staging = name;
        else if (i == 2 && kind == "aside" && IsOwnFolderName(name, kAsidePrefix))
            journal.aside = name;
        else if (i > 2 && kind == "folder" && IsRelativeName(name))
            journal.steps.push_back({Step::Folder, name});
        else if (i > 2 && kind == "replace" && IsRelativeName(name))
            journal.steps.push_back({Step::Replace, name});
        else if (i > 2 && kind == "add" && IsRelativeName(name))
            journal.steps.push_back({Step::Add, name});
        else
            return false;
    }
    return !journal.staging.isEmpty() && !journal.aside.isEmpty();
}

CUpdateJournal::Outcome CUpdateJournal::Apply()
{
    Outcome outcome;
    outcome.ok = false;
    if (!IsLocked() || m_bSettled)
        return outcome;
    Journal journal{m_staging, m_aside, {}};
    const QDir staging(Path(m_staging));
    QStringList files, folders;
    QDirIterator it(staging.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = staging.relativeFilePath(it.next());
        (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? folders : files) << relative;
    }
    folders.sort(); // a parent before its children
    files.sort();
    for (const QString& relative : folders + files) {
        if (IsOwnName(relative) && !outcome.ownNames.contains(relative.section(QLatin1Char('/'), 0, 0)))
            outcome.ownNames << relative.section(QLatin1Char('/'), 0, 0);
    }
    if (!outcome.ownNames.isEmpty()) {
        outcome.failed = outcome.ownNames.first();
        return outcome;
    }
    // A link would lead what goes below it out of the program folder: every name that passes one
    // is named before anything moves.
    QStringList linkFolders;
    const auto belowLink = [&linkFolders](const QString& relative) {
        for (const QString& link : linkFolders) {
            if (relative.startsWith(link + QLatin1Char('/')))
                return true;
        }
        return false;
    };
    for (const QString& relative : folders) {
        if (belowLink(relative))
            continue;
        const QFileInfo info(Path(relative));
        if (info.isSymLink()) {
            linkFolders << relative;
            continue;
        }
        if (info.isDir())
            continue;
        // A file is in the way.
        if (info.exists()) {
            outcome.failed = relative;
            return outcome;
        }
        journal.steps.push_back({Step::Folder, relative});
    }
    for (const QString& relative : files) {
        if (belowLink(relative))
            outcome.throughLink << relative;
    }
    for (const QString& link : linkFolders) {
        if (!outcome.throughLink.contains(link) && !std::any_of(outcome.throughLink.cbegin(), outcome.throughLink.cend(),
                                                                [&link](const QString& name) { return name.startsWith(link + QLatin1Char('/')); }))
            outcome.throughLink << link;
    }
    if (!outcome.throughLink.isEmpty()) {
        outcome.throughLink.sort();
        outcome.failed = outcome.throughLink.first();
        return outcome;
    }
    for (const QString& relative : files) {
        const QString target = Path(relative);
        const QFileInfo info(target);
        // A file never takes the place of a folder (whatever is below it would go with it).
        if (info.isDir() && !info.isSymLink()) {
            outcome.failed = relative;
            return outcome;
        }
        if (!info.exists() && !info.isSymLink()) {
            journal.steps.push_back({Step::Add, relative});
            continue;
        }
        struct stat st;
        if (::lstat(Native(target).constData(), &st) != 0
            || (S_ISREG(st.st_mode) && ::chmod(Native(staging.filePath(relative)).constData(), st.st_mode & 07777) != 0)) {
            outcome.failed = relative;
            return outcome;
        }
        journal.steps.push_back({Step::Replace, relative});
    }
    if (!WriteJournal(journal)) {
        outcome.failed = JournalName();
        return outcome;
    }
    m_bSettled = true; // from here the journal tells what to undo
    for (const Step& step : journal.steps) {
        if (!Run(step, journal)) {
            const QString failed = step.name;
            outcome = PutBack(journal);
            outcome.ok = false;
            outcome.failed = failed;
            return outcome;
        }
    }
    if (Finish(journal)) {
        outcome.ok = true;
        return outcome;
    }
    // A journal that cannot be removed would undo the update at the next start: it is undone now.
    outcome = PutBack(journal);
    outcome.ok = false;
    outcome.failed = JournalName();
    return outcome;
}

bool CUpdateJournal::Run(const Step& step, const Journal& journal)
{
    const QByteArray target = Native(Path(step.name));
    const QByteArray staged = Native(Path(journal.staging + QLatin1Char('/') + step.name));
    switch (step.kind) {
    case Step::Folder:
        return ::mkdir(target.constData(), 0777) == 0;
    case Step::Replace: {
        // The original gets its second name first and the new file is renamed over it: the
        // program folder never lacks the file. Where the file system has no second names, the
        // original is moved aside.
        const QString kept = Path(journal.aside + QLatin1Char('/') + step.name);
        if (!QDir().mkpath(QFileInfo(kept).path()))
            return false;
        if (::link(target.constData(), Native(kept).constData()) != 0 && ::rename(target.constData(), Native(kept).constData()) != 0)
            return false;
        return ::rename(staged.constData(), target.constData()) == 0;
    }
    case Step::Add:
        return ::rename(staged.constData(), target.constData()) == 0;
    }
    return false;
}

CUpdateJournal::Outcome CUpdateJournal::PutBack(const Journal& journal)
{
    Outcome outcome;
    // Each step is undone by what is on disk, so a put-back that is itself stopped can be run
    // again: a kept original goes back over whatever has its name; a new file that has left the
    // staging folder is in place and goes; a made folder goes when it is empty.
    for (auto step = journal.steps.crbegin(); step != journal.steps.crend(); ++step) {
        const QString target = Path(step->name);
        const QString kept = Path(journal.aside + QLatin1Char('/') + step->name);
        const QString staged = Path(journal.staging + QLatin1Char('/') + step->name);
        switch (step->kind) {
        case Step::Replace:
            if (Exists(kept) && ::rename(Native(kept).constData(), Native(target).constData()) != 0)
                outcome.notRestored.prepend(step->name);
            break;
        case Step::Add:
            if (!Exists(staged) && Exists(target) && ::unlink(Native(target).constData()) != 0)
                outcome.notRestored.prepend(step->name);
            break;
        case Step::Folder:
            // Not empty: something named above stayed in it.
            if (::rmdir(Native(target).constData()) != 0 && errno != ENOENT && errno != ENOTEMPTY)
                outcome.notRestored.prepend(step->name);
            break;
        }
    }
    // A journal that cannot be removed stays to be put back again at the next start.
    if (outcome.notRestored.isEmpty() && !Finish(journal))
        outcome.notRestored << JournalName();
    if (!outcome.notRestored.isEmpty()) {
        outcome.ok = false;
        outcome.originals = Path(journal.aside);
    }
    return outcome;
}

bool CUpdateJournal::Finish(const Journal& journal)
{
    // Every rename reaches the disk before the journal goes, and the journal is gone for good
    // before the originals go.
    ::syncfs(m_lock);
    if (::unlink(Native(Path(JournalName())).constData()) != 0 && errno != ENOENT)
        return false;
    ::fsync(m_lock);
    QDir(Path(journal.staging)).removeRecursively();
    QDir(Path(journal.aside)).removeRecursively();
    return true;
}

CUpdateJournal::Outcome CUpdateJournal::Recover()
{
    Outcome outcome;
    if (!IsLocked())
        return outcome;
    // A journal that was never whole was written before anything moved.
    ::unlink(Native(Path(JournalName() + QLatin1String(".new"))).constData());
    QStringList keep;
    if (Exists(Path(JournalName()))) {
        QFile file(Path(JournalName()));
        Journal journal;
        if (!file.open(QIODevice::ReadOnly) || !ReadJournal(file.readAll(), journal)) {
            // Nobody can tell what moved: everything stays as it is for a person to look at.
            outcome.ok = false;
            outcome.notRestored << JournalName();
            outcome.originals = m_strProgramDir;
            return outcome;
        }
        outcome = PutBack(journal);
        if (!outcome.ok)
            keep << journal.staging << journal.aside;
    }
    RemoveLeftovers(keep);
    return outcome;
}

void CUpdateJournal::RemoveLeftovers(const QStringList& keep)
{
    const QStringList found = QDir(m_strProgramDir).entryList({kStagingPrefix + QLatin1Char('*'), kAsidePrefix + QLatin1Char('*')},
                                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : found) {
        if (!keep.contains(name) && name != m_staging && name != m_aside && name != m_work)
            QDir(Path(name)).removeRecursively();
    }
}
