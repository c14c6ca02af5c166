#pragma once
// Program folders of the update tests: made from a pristine one for each run, compared as text
// (every name with its content and whether it runs), and runs of a real program of the build
// that are stopped (SIGKILL) or made to fail at their n-th change of the folder by the fault
// library (FaultInjection.c).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestProgramFolder {

// The names below a folder, relative, sorted (folders end with '/').
QStringList Tree(const QString& folder);
// Every name below the folder but those skipped, with "*" when it runs, "=" and its content.
QStringList Snapshot(const QString& folder, const QStringList& skip = {});
// The snapshot without the journal and the update's own folders.
QStringList Programs(const QString& folder, const QStringList& skip = {});
// Copies a folder's tree (modes included) into a new folder.
bool Copy(const QString& from, const QString& to);
// Writes a file, runnable or not.
bool Write(const QString& path, const QByteArray& content, bool program);

// Programs started from now on load the fault library: fault "kill", "fail", "failfrom" or "stop"
// at the n-th change below folder (0: none, only counted into countFile when it is given).
void SetFault(const char* fault, long at, const QString& folder, const QString& countFile = QString());
void ClearFault();
// The count a run wrote, 0 when none.
long ReadCount(const QString& countFile);

} // namespace TestProgramFolder
