#pragma once
// Whether a process is held up by a file lock another one holds, as the kernel lists its waiters
// (/proc/locks): the moment a test waits for, instead of a guess at how long the waiting takes.
#include <QtGlobal>

// True while the process pid waits for a flock() that another process holds.
bool WaitsForFileLock(qint64 pid);
// True while the process pid waits to read from a local (Unix) socket, as the kernel names what
// it sleeps in (/proc/<pid>/wchan): a later start waiting for the running one's answer.
bool WaitsOnLocalSocket(qint64 pid);
