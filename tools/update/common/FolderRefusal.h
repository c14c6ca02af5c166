#pragma once
// A folder the update programs must write and cannot: the folder, the system's reason and what
// the user can do about it. Another account helps only where the account was refused; a folder
// on a file system mounted read-only refuses every account, and a full disk wants space.
#include <QString>

#include <functional>

namespace FolderRefusal {

// Ids of the advice, the same in the string tables of both update programs.
enum Advice : unsigned int {
    kOtherAccount = 150, // the account may not write there
    kRemount = 151,      // the file system is mounted read-only
    kFreeSpace = 152,    // the disk (or the account's quota) is full
    kAskAdministrator = 153,
};

// The system's error number met by making a new file in folder; 0 when one can be made there.
int WriteError(const QString& folder);

// The advice for a refusal with the system's error number error.
Advice AdviceFor(int error);

// format with its "%s" filled in order: the folder, the system's reason for error, and the advice
// (whose text lookup gives).
QString Text(const QString& format, const QString& folder, int error, const std::function<QString(unsigned int)>& lookup);

} // namespace FolderRefusal
