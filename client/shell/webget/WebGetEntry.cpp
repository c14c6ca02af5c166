// What the download module offers the program (found by name, see CUpdateList): one web address
// fetched into one file, no longer than a limit. Qt Network is loaded with this module, so a start
// that checks for no update never loads it.
#include "CHttpGet.h"

#include <QFile>
#include <QTimer>

#include <atomic>

extern "C" {

// Fetches url (UTF-8, http or https) into the file at path (local 8-bit file name) on the calling
// thread, whose events are served meanwhile, waiting at most timeoutMs; 1 when the server answered
// with success and the whole answer, at most maxBytes long, is in the file; else 0 and no file is
// left.
Q_DECL_EXPORT int TovifaxWebGet(const char* url, const char* path, long long maxBytes, int timeoutMs)
{
    std::atomic<bool> late{false};
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(timeoutMs);
    CHttpGet get(late);
    CHttpGet::Progress progress;
    return get.Download(progress, QString::fromUtf8(url), QFile::decodeName(path), maxBytes) == CHttpGet::Result::Done ? 1 : 0;
}

} // extern "C"
