/*
 * Puts a generated shell script in the place of a named program and reads back what it was called
 * with. The constructor writes the script and a status file into a temporary folder and points
 * PATH there; each run appends to the runs file, which Runs() parses. PATH belongs to the whole
 * process, so objects whose lives overlap must end in the reverse order of their making.
 */
#include "FakeProgram.h"

#include <QFile>

namespace {
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

FakeProgram::FakeProgram(const QString& name) : m_name(name)
{
    // qgetenv gives the same empty array for an unset and an empty PATH; the destructor needs to
    // tell them apart.
    m_hadPath = qEnvironmentVariableIsSet("PATH");
    m_oldPath = qgetenv("PATH");
    if (!m_dir.isValid())
        return;
    // Shell built-ins only: the PATH holds this folder alone. Each argument ends with a NUL byte,
    // each run with a line break.
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // printf repeats its format for each argument, so the arguments a and b are recorded as a NUL
    // b NUL and a line break. The status is read anew at each run, so SetExitStatus() needs no new
    // script.
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\0' \"$@\" >> '" + folder + "/runs'\n"
                              "printf '\\n' >> '" + folder + "/runs'\n"
                              "read status < '" + folder + "/status'\n"
                              "exit \"$status\"\n";
    const QString program = m_dir.filePath(name);
    m_valid = WriteFile(program, script) && WriteFile(m_dir.filePath(QStringLiteral("status")), "0\n")
        && QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", folder);
}

FakeProgram::~FakeProgram()
{
    if (m_hadPath)
        qputenv("PATH", m_oldPath);
    else
        qunsetenv("PATH");
}

void FakeProgram::SetExitStatus(int status)
{
    WriteFile(m_dir.filePath(QStringLiteral("status")), QByteArray::number(status) + '\n');
}

void FakeProgram::Remove()
{
    QFile::remove(m_dir.filePath(m_name));
}

std::vector<QStringList> FakeProgram::Runs() const
{
    QFile file(m_dir.filePath(QStringLiteral("runs")));
    std::vector<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    const QByteArray bytes = file.readAll();
    QStringList run;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Only a line break where an argument would start ends a run; one inside an argument is
        // skipped over by the search for NUL and kept.
        if (bytes[start] == '\n') {
            runs.push_back(run);
            run.clear();
            ++start;
            continue;
        }
        // Without a closing NUL the argument is incomplete, and its run is left out.
        const qsizetype end = bytes.indexOf('\0', start);
        if (end < 0)
            break;
        run << QString::fromUtf8(bytes.mid(start, end - start));
        start = end + 1;
    }
    return runs;
}
